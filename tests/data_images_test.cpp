// The generated pictures: every file of the inventory at its size, readable,
// transparent where the game draws them over the world, with every sheet cell
// the game cuts actually drawn, and the scrolling tower background seamless.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// TEST_BINARY_DIR has to be a macro for a string literal, since the two parts are joined at
// compile time. The closing slash lets callers append a bare file name.
const std::string TEXTURE_DIR = TEST_BINARY_DIR "/data/data/texture/";

// Pixels lie row after row without padding, four bytes each: red, green, blue, alpha. Neither
// accessor checks its arguments, so a test has to settle the picture's size before it reads.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // In a picture 640 wide, the alpha of (3, 2) is byte (2 * 640 + 3) * 4 + 3 = 5135.
    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Uses libpng's simplified API in its two steps: reading the header gives the size, then the
// second call decodes into a buffer sized from it. On false, width and height may already be set.
bool LoadPng(const std::string& path, Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must come before PNG_IMAGE_SIZE, which works out the buffer from the format. libpng converts
    // palette, grey or RGB files to it, so the tests see four channels whatever the file stores.
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which the index sums in Image count on.
    bool ok = png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The chunk types of a PNG file in order, read straight from its bytes.
std::vector<std::string> ChunkTypes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> types;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                          (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        at += 12 + static_cast<size_t>(length);
    }
    return types;
}

enum class Alpha { OPAQUE, TRANSPARENT, TRANSLUCENT };

struct Inventory {
    const char* file;
    int width, height;
    Alpha alpha;  // TRANSPARENT: has fully transparent pixels; TRANSLUCENT: also partly see-through
};

const Inventory INVENTORY[] = {
    {"my_chara.png", 256, 320, Alpha::TRANSPARENT},
    {"bg_00.png", 640, 480, Alpha::OPAQUE},
    {"bg_01.png", 640, 480, Alpha::OPAQUE},
    {"bg_02.png", 640, 480, Alpha::OPAQUE},
    {"bg_03.png", 640, 480, Alpha::OPAQUE},
    {"bg_04.png", 640, 480, Alpha::OPAQUE},
    {"bg_05.png", 640, 480, Alpha::OPAQUE},
    {"bg_06.png", 640, 480, Alpha::OPAQUE},
    {"bg_07.png", 640, 480, Alpha::OPAQUE},
    {"bg_08.png", 640, 480, Alpha::OPAQUE},
    {"stageclear.png", 640, 120, Alpha::TRANSPARENT},
    {"gameover.png", 640, 480, Alpha::OPAQUE},
    {"goalflag.png", 160, 320, Alpha::TRANSPARENT},
    {"pause.png", 640, 480, Alpha::TRANSLUCENT},
    {"hp_bar.png", 256, 8, Alpha::OPAQUE},
    {"enemy1.png", 128, 32, Alpha::TRANSPARENT},
    {"enemy2.png", 96, 32, Alpha::TRANSPARENT},
    {"enemy3.png", 256, 32, Alpha::TRANSPARENT},
    {"enemy4.png", 128, 32, Alpha::TRANSPARENT},
    {"enemy5.png", 128, 32, Alpha::TRANSPARENT},
    {"enemy6.png", 64, 64, Alpha::TRANSPARENT},
    {"enemy7.png", 64, 32, Alpha::TRANSPARENT},
    {"enemy8.png", 1024, 64, Alpha::TRANSPARENT},
    {"star.png", 16, 16, Alpha::TRANSPARENT},
    {"lift.png", 96, 32, Alpha::TRANSPARENT},
    {"lift2.png", 160, 32, Alpha::TRANSPARENT},
    {"hammer.png", 32, 32, Alpha::TRANSPARENT},
    {"boss_hp_bar.png", 256, 20, Alpha::OPAQUE},
    {"countblock.png", 1088, 96, Alpha::TRANSPARENT},
    {"heart.png", 16, 16, Alpha::TRANSPARENT},
    {"air_bar.png", 256, 8, Alpha::OPAQUE},
    {"bluestar.png", 24, 24, Alpha::TRANSPARENT},
    {"item.png", 160, 32, Alpha::TRANSPARENT},
    {"starswitch.png", 64, 32, Alpha::TRANSPARENT},
    {"boss1.png", 512, 256, Alpha::TRANSPARENT},
    {"boss2.png", 512, 256, Alpha::TRANSPARENT},
    {"boss3.png", 384, 256, Alpha::TRANSPARENT},
    {"boss4.png", 512, 416, Alpha::TRANSPARENT},
    {"wind.png", 640, 480, Alpha::TRANSLUCENT},
    {"heart2.png", 32, 32, Alpha::TRANSPARENT},
    {"gametitle.png", 640, 480, Alpha::TRANSPARENT},
    {"barrier.png", 288, 192, Alpha::TRANSLUCENT},
    {"allstageclear.png", 640, 400, Alpha::TRANSPARENT},
    {"tile.png", 512, 480, Alpha::TRANSPARENT},
    {"nurupeko.png", 240, 80, Alpha::TRANSPARENT},
    {"wait.png", 200, 120, Alpha::TRANSPARENT},
};

// Decoded once per test program; map nodes keep the references stable.
const Image& Load(const std::string& file) {
    static std::map<std::string, Image> cache;
    auto found = cache.find(file);
    if (found != cache.end()) return found->second;
    // The entry exists before decoding, so a file that fails is reported once and then stays
    // cached. If it could not be opened it stays 0 x 0, which the callers' size assertions catch
    // before a pixel is read.
    Image& image = cache[file];
    if (!LoadPng(TEXTURE_DIR + file, &image)) ADD_FAILURE() << file << " does not decode";
    return image;
}

// Counts pixels that are at least half opaque, so faint fringes do not pass for drawing. The
// rectangle must lie inside the picture.
int InkedPixels(const Image& img, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += img.Alpha(i, j) >= 128;
    return n;
}

TEST(DataImages, EveryFileHasItsInventorySizeAndAlpha) {
    EXPECT_EQ(std::size(INVENTORY), 46u);
    for (const Inventory& item : INVENTORY) {
        SCOPED_TRACE(item.file);
        const Image& img = Load(item.file);
        ASSERT_EQ(img.width, item.width);
        ASSERT_EQ(img.height, item.height);
        int clear = 0, partial = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint8_t a = img.Alpha(x, y);
                clear += a == 0;
                partial += a > 0 && a < 255;
            }
        switch (item.alpha) {
        case Alpha::OPAQUE: EXPECT_EQ(clear + partial, 0) << "pixels that are not opaque"; break;
        case Alpha::TRANSPARENT: EXPECT_GT(clear, 0); break;
        case Alpha::TRANSLUCENT: EXPECT_GT(partial, img.width * img.height / 20); break;
        }
    }
}

TEST(DataImages, FilesCarryNoTimeStampSoRebuildsGiveTheSameBytes) {
    for (const Inventory& item : INVENTORY) {
        std::vector<std::string> chunks = ChunkTypes(TEXTURE_DIR + item.file);
        // front() and back() are undefined on an empty list, so an unreadable file has to stop the
        // test here.
        ASSERT_FALSE(chunks.empty()) << item.file;
        EXPECT_EQ(chunks.front(), "IHDR") << item.file;
        EXPECT_EQ(chunks.back(), "IEND") << item.file;
        // A tIME chunk records when the picture was last changed and would differ from one build
        // to the next.
        EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "tIME"), 0) << item.file;
    }
}

// Every cell the game cuts from a sheet must show something.
struct Cells {
    const char* file;
    // The origin lets one sheet be described by several grids, each with its own cell size.
    int x0, y0, w, h, columns, rows;
};

const Cells DRAWN_CELLS[] = {
    {"my_chara.png", 0, 0, 32, 64, 8, 5},    {"enemy1.png", 0, 0, 32, 32, 4, 1},
    {"enemy2.png", 0, 0, 32, 32, 3, 1},      {"enemy3.png", 0, 0, 32, 32, 8, 1},
    {"enemy4.png", 0, 0, 32, 32, 4, 1},      {"enemy5.png", 0, 0, 32, 32, 4, 1},
    {"enemy6.png", 0, 0, 64, 64, 1, 1},      {"enemy7.png", 0, 0, 32, 32, 2, 1},
    {"enemy8.png", 0, 0, 96, 64, 9, 1},      {"enemy8.png", 864, 0, 32, 32, 5, 1},
    {"item.png", 0, 0, 32, 32, 5, 1},        {"starswitch.png", 0, 0, 32, 32, 2, 1},
    {"countblock.png", 0, 0, 32, 32, 34, 3}, {"boss1.png", 0, 0, 128, 256, 4, 1},
    {"boss2.png", 0, 0, 128, 128, 4, 1},     {"boss2.png", 0, 128, 128, 128, 3, 1},
    {"boss2.png", 384, 128, 32, 32, 4, 4},   {"boss3.png", 0, 0, 192, 128, 2, 2},
    {"boss4.png", 0, 0, 192, 416, 2, 1},     {"boss4.png", 416, 0, 96, 96, 1, 1},
    {"barrier.png", 0, 0, 96, 96, 3, 2},     {"nurupeko.png", 0, 0, 40, 80, 6, 1},
};

TEST(DataImages, EverySheetCellTheGameCutsIsDrawn) {
    for (const Cells& sheet : DRAWN_CELLS) {
        const Image& img = Load(sheet.file);
        // The grid must fit the sheet, or InkedPixels would read past the pixel buffer.
        ASSERT_GE(img.width, sheet.x0 + sheet.w * sheet.columns) << sheet.file;
        ASSERT_GE(img.height, sheet.y0 + sheet.h * sheet.rows) << sheet.file;
        for (int r = 0; r < sheet.rows; ++r)
            for (int c = 0; c < sheet.columns; ++c)
                EXPECT_GT(InkedPixels(img, sheet.x0 + c * sheet.w, sheet.y0 + r * sheet.h, sheet.w, sheet.h), 12)
                    << sheet.file << " cell (" << c << ", " << r << ") is empty";
    }
}

TEST(DataImages, EveryTileCodeTheGameDrawsHasAPicture) {
    const Image& img = Load("tile.png");
    ASSERT_EQ(img.width, 512);
    // Codes outside these ranges are skipped, not required to be blank.
    auto drawn = [](int v) {
        return (v >= 2 && v <= 106) || (v >= 119 && v <= 163) || (v >= 177 && v <= 204) || (v >= 208 && v <= 213) ||
               (v >= 224 && v <= 229);
    };
    // Sixteen tiles to a row make 240 codes fill the 15 rows of a 480 high sheet. Code 106 is
    // column 10, row 6, so its cell starts at (320, 192).
    for (int v = 0; v < 240; ++v) {
        if (!drawn(v)) continue;
        EXPECT_GT(InkedPixels(img, (v % 16) * 32, (v / 16) * 32, 32, 32), 12) << "tile " << v << " is blank";
    }
}

// The player's base rows fill the 32 x 64 touch box; the overlays drawn on top
// of them leave most of it clear.
TEST(DataImages, PlayerBaseRowsFillTheCellAndOverlaysStayLight) {
    const Image& img = Load("my_chara.png");
    ASSERT_EQ(img.height, 320);
    for (int row : {0, 1, 4})
        for (int col = 0; col < 8; ++col) {
            int top = 64, bottom = -1;
            for (int y = 0; y < 64; ++y)
                if (InkedPixels(img, col * 32, row * 64 + y, 32, 1) > 0)
                    top = std::min(top, y), bottom = std::max(bottom, y);
            EXPECT_GE(bottom - top, 52) << "row " << row << " column " << col;
        }
    for (int row : {2, 3})
        for (int col = 0; col < 8; ++col)
            EXPECT_LT(InkedPixels(img, col * 32, row * 64, 32, 64), 32 * 64 / 2)
                << "overlay row " << row << " column " << col;
}

TEST(DataImages, ScreensKeepTheAreasTheGameWritesOnClear) {
    // The title logo keeps to the band above the menus' headers (from y 80 on
    // every screen), so nothing of it, not even a faint edge, reaches y 78.
    const Image& title = Load("gametitle.png");
    ASSERT_EQ(title.height, 480);
    for (int y = 78; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(title.Alpha(x, y), 0) << "logo at (" << x << ", " << y << ")";
    EXPECT_GT(InkedPixels(title, 0, 0, 640, 78), 640 * 78 / 10);
    // The pause picture lies over the HUD: in the HUD's rows (the caption,
    // hearts, STAR and AIR gauges down to y 92, the boss panel at 438..462) it
    // is the plain veil, so every label reads through it.
    const Image& pause = Load("pause.png");
    ASSERT_EQ(pause.height, 480);
    const uint8_t* veil = pause.Pixel(0, 0);
    for (auto [top, bottom] : {std::pair{0, 92}, std::pair{436, 464}})
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_TRUE(std::equal(veil, veil + 4, pause.Pixel(x, y)))
                    << "pause mark at (" << x << ", " << y << ")";
    int marked = 0;
    for (int y = 92; y < 240; ++y)
        for (int x = 0; x < 640; ++x) marked += !std::equal(veil, veil + 4, pause.Pixel(x, y));
    EXPECT_GT(marked, 640 * 148 / 20) << "the pause picture shows no mark";
    // The continue prompt is written at y 288..392 over a plain dark band.
    const Image& over = Load("gameover.png");
    ASSERT_EQ(over.height, 480);
    for (int y = 280; y < 400; y += 4)
        for (int x = 0; x < 640; x += 8) {
            const uint8_t* p = over.Pixel(x, y);
            ASSERT_LT(std::max({p[0], p[1], p[2]}), 80) << "at (" << x << ", " << y << ")";
        }
    // The goal flag's pole stands on the bottom edge near the left.
    const Image& flag = Load("goalflag.png");
    ASSERT_EQ(flag.height, 320);
    EXPECT_GT(InkedPixels(flag, 0, 319, 32, 1), 0);
    EXPECT_GT(InkedPixels(flag, 0, 200, 32, 1), 0);
    EXPECT_EQ(InkedPixels(flag, 32, 200, 128, 1), 0);
}

// Mean difference per colour channel between the last row and the first, on the 0..255 scale. If
// every channel is 10 in one row and 40 in the other, the result is 30.
double SeamDifference(const Image& img) {
    double sum = 0;
    for (int x = 0; x < img.width; ++x)
        for (int ch = 0; ch < 3; ++ch) sum += std::abs(img.Pixel(x, img.height - 1)[ch] - img.Pixel(x, 0)[ch]);
    return sum / (img.width * 3);
}

TEST(DataImages, ScrollingTowerBackgroundJoinsTopToBottom) {
    const Image& tower = Load("bg_08.png");
    const Image& meadow = Load("bg_00.png");
    ASSERT_EQ(tower.height, 480);
    ASSERT_EQ(meadow.height, 480);
    // Its last row must flow into its first as smoothly as any two rows do;
    // a background that is not meant to scroll shows how large a seam is.
    double typical = 0;
    for (int y = 0; y + 1 < tower.height; ++y) {
        double d = 0;
        for (int x = 0; x < tower.width; ++x)
            for (int ch = 0; ch < 3; ++ch) d += std::abs(tower.Pixel(x, y)[ch] - tower.Pixel(x, y + 1)[ch]);
        // Keeps the largest step between neighbouring rows, not an average.
        typical = std::max(typical, d / (tower.width * 3));
    }
    EXPECT_LE(SeamDifference(tower), typical);
    // One hard horizontal edge inside the picture would raise the limit above, so the seam also
    // has a fixed ceiling.
    EXPECT_LT(SeamDifference(tower), 12.0);
    // The control: if this fell too, the measure could no longer tell a visible seam.
    EXPECT_GT(SeamDifference(meadow), 40.0);
}

}  // namespace
