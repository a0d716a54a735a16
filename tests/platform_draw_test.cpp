// The software rasterizer, pixel by pixel: blend modes, bright, boxes,
// clipping, mirroring, rotation, shared cuts, handles, PNG decoding and loads
// from the data archive.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/png_decode.h"
#include "platform/raster.h"

namespace {

using platform::backBuffer;

// Rows lie one after another, SCREEN_WIDTH apart. There is no bounds check, so callers must pass a
// position on the screen.
uint32_t Pixel(int x, int y) { return backBuffer[y * platform::SCREEN_WIDTH + x]; }

void Paint(uint32_t color) { std::fill(std::begin(backBuffer), std::end(backBuffer), color); }

// `argb` carries its alpha in the top byte, 0xFF for opaque. The handles are not deleted one by
// one, since InitGraph in the fixture's TearDown drops them.
int Solid(int w, int h, uint32_t argb) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
    return platform::test::LoadGraphFromPixels(w, h, pixels.data());
}

// Pixel (i, j) of a pattern picture: opaque and unique per position.
uint32_t PatternPixel(int i, int j) { return 0xFF000000u | (static_cast<uint32_t>(j << 8 | i) + 0x10101u); }

// Position (3, 4) gets 0xFF010504, that is 0x0403 + 0x10101. The added constant keeps (0, 0) from
// being black, so it can be told from a cleared screen.
int Pattern(int w, int h) {
    std::vector<uint32_t> pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) pixels.push_back(PatternPixel(i, j));
    return platform::test::LoadGraphFromPixels(w, h, pixels.data());
}

// Every screen pixel: inside the w x h box at (x, y) the pattern's pixel
// (ox + X - x, oy + Y - y), black elsewhere.
void ExpectPatternAt(int x, int y, int w, int h, int ox = 0, int oy = 0) {
    int wrong = 0;
    for (int Y = 0; Y < platform::SCREEN_HEIGHT; ++Y)
        for (int X = 0; X < platform::SCREEN_WIDTH; ++X) {
            const bool inside = X >= x && X < x + w && Y >= y && Y < y + h;
            const uint32_t want = inside ? PatternPixel(ox + X - x, oy + Y - y) & 0xFFFFFF : 0;
            if (Pixel(X, Y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << X << ", " << Y << ") is " << std::hex << Pixel(X, Y) << ", want " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// The bounding box of pixels that differ from `background`: {x0, y0, x1, y1}, x1 and y1 exclusive.
std::vector<int> DrawnBox(uint32_t background = 0) {
    // The box starts inside out, so the first differing pixel sets all four sides. On an untouched
    // screen it stays that way, so tests for an empty screen use CountNot.
    std::vector<int> box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int Y = 0; Y < platform::SCREEN_HEIGHT; ++Y)
        for (int X = 0; X < platform::SCREEN_WIDTH; ++X)
            if (Pixel(X, Y) != background) {
                box[0] = std::min(box[0], X);
                box[1] = std::min(box[1], Y);
                box[2] = std::max(box[2], X + 1);
                box[3] = std::max(box[3], Y + 1);
            }
    return box;
}

int CountNot(uint32_t background) {
    int n = 0;
    for (uint32_t p : backBuffer) n += p != background;
    return n;
}

// The screen, the draw state and the graph table are global, so they are put in a known state
// around each test.
class Draw : public ::testing::Test {
protected:
    // Opaque drawing, neutral bright, no pictures and a black screen are what the tests below
    // start from.
    void SetUp() override {
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawBright(255, 255, 255);
        InitGraph();
        ClearDrawScreen();
    }
    void TearDown() override {
        // Goes back to the highest span level the processor takes, trying 2 before 1, after a test
        // that picked a certain one.
        if (!platform::raster::SelectSpans(2)) platform::raster::SelectSpans(1);
        // A test stopped by a failed ASSERT may leave clears put off, which would change what the
        // next test finds in the buffer.
        platform::DeferClears(false);
        InitGraph();
    }
};

// ---- Blend modes -------------------------------------------------------------

constexpr uint32_t SOURCE = 0xC86432;       // (200, 100, 50)
// Added to SOURCE at full strength, red gives 200 + 40 = 240 while green and blue pass 255, so the
// ADD cases cover both a plain sum and the cap.
constexpr uint32_t DESTINATION = 0x28B4E6;  // (40, 180, 230)

// Expected screen colours when SOURCE is drawn over DESTINATION in the given mode.
struct BlendCase {
    int mode;
    int param;
    uint32_t opaque;  // a source pixel of alpha 255 (and a box)
    uint32_t half;    // a source pixel of alpha 128
};

const BlendCase BLEND_CASES[] = {
    {DX_BLENDMODE_NOBLEND, 0, 0xC86432u, 0x788C8Cu},   {DX_BLENDMODE_NOBLEND, 127, 0xC86432u, 0x788C8Cu},
    {DX_BLENDMODE_NOBLEND, 255, 0xC86432u, 0x788C8Cu}, {DX_BLENDMODE_NOBLEND, 256, 0xC86432u, 0x788C8Cu},
    {DX_BLENDMODE_NOBLEND, 261, 0xC86432u, 0x788C8Cu}, {DX_BLENDMODE_NOBLEND, -5, 0xC86432u, 0x788C8Cu},
    {DX_BLENDMODE_ALPHA, 0, 0x28B4E6u, 0x28B4E6u},     {DX_BLENDMODE_ALPHA, 127, 0x788C8Cu, 0x50A0B9u},
    {DX_BLENDMODE_ALPHA, 255, 0xC86432u, 0x788C8Cu},   {DX_BLENDMODE_ALPHA, 256, 0xC86432u, 0x788C8Cu},
    {DX_BLENDMODE_ALPHA, 261, 0xC86432u, 0x788C8Cu},   {DX_BLENDMODE_ALPHA, -5, 0x28B4E6u, 0x28B4E6u},
    {DX_BLENDMODE_ADD, 0, 0x28B4E6u, 0x28B4E6u},       {DX_BLENDMODE_ADD, 127, 0x8CE6FFu, 0x5ACDF3u},
    {DX_BLENDMODE_ADD, 255, 0xF0FFFFu, 0x8CE6FFu},     {DX_BLENDMODE_ADD, 256, 0xF0FFFFu, 0x8CE6FFu},
    {DX_BLENDMODE_ADD, 261, 0xF0FFFFu, 0x8CE6FFu},     {DX_BLENDMODE_ADD, -5, 0x28B4E6u, 0x28B4E6u},
    {DX_BLENDMODE_INVSRC, 0, 0x28B4E6u, 0x28B4E6u},    {DX_BLENDMODE_INVSRC, 127, 0x30A7D9u, 0x2CAEDFu},
    {DX_BLENDMODE_INVSRC, 255, 0x379BCDu, 0x30A7D9u},  {DX_BLENDMODE_INVSRC, 256, 0x379BCDu, 0x30A7D9u},
    {DX_BLENDMODE_INVSRC, 261, 0x379BCDu, 0x30A7D9u},  {DX_BLENDMODE_INVSRC, -5, 0x28B4E6u, 0x28B4E6u},
};

// With bright (255, 63, 63): the source is tinted before blending and inversion.
const BlendCase TINTED_CASES[] = {
    {DX_BLENDMODE_NOBLEND, 0, 0xC8190Du, 0x786679u},
    {DX_BLENDMODE_ALPHA, 127, 0x78677Au, 0x508DAFu},
    {DX_BLENDMODE_INVSRC, 127, 0x30CDECu, 0x2CC0E9u},
    {DX_BLENDMODE_ADD, 255, 0xF0CDF3u, 0x8CC1EDu},
};

// 21 pixels wide, so the eight- and four-pixel loops and the tails all run.
constexpr int SPAN = 21;

// Draws the source seven ways over DESTINATION and checks each row: an
// opaque image, a half-transparent image, full and half coverage, a box, and
// half coverage and a half-transparent image narrower than a vector.
void ExpectBlend(const BlendCase& c, int opaqueImage, int halfImage, int narrowImage) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " param " << c.param);
    // Repainted for each case, so that all seven rows blend over the same colour and not over the
    // last case's result.
    Paint(DESTINATION);
    SetDrawBlendMode(c.mode, c.param);
    DrawGraph(5, 10, opaqueImage, TRUE);
    DrawGraph(5, 11, halfImage, TRUE);
    // Coverage acts as the source's alpha: 255 must match the opaque image and 128 the
    // half-transparent one.
    std::vector<uint8_t> full(SPAN, 255), half(SPAN, 128);
    platform::BlendCoverage(5, 12, full.data(), SPAN, 1, SPAN, SOURCE);
    platform::BlendCoverage(5, 13, half.data(), SPAN, 1, SPAN, SOURCE);
    // The lower right corner is exclusive, so this fills the single row 14.
    DrawFillBox(5, 14, 5 + SPAN, 15, SOURCE);
    platform::BlendCoverage(5, 15, half.data(), 3, 1, 3, SOURCE);
    DrawGraph(5, 16, narrowImage, TRUE);
    // Row by row in the order of the draws above. A box, like full coverage, must give the opaque
    // result.
    const uint32_t want[] = {c.opaque, c.half, c.opaque, c.half, c.opaque, c.half, c.half};
    const int width[] = {SPAN, SPAN, SPAN, SPAN, SPAN, 3, 6};
    for (int row = 0; row < 7; ++row) {
        for (int x = 5; x < 5 + width[row]; ++x)
            ASSERT_EQ(Pixel(x, 10 + row), want[row]) << "row " << row << " x " << x;
        // The pixels just before and after the row must be untouched, which shows a loop that
        // writes past either end of its span.
        EXPECT_EQ(Pixel(4, 10 + row), DESTINATION);
        EXPECT_EQ(Pixel(5 + width[row], 10 + row), DESTINATION);
    }
}

// The test parameter is the level given to SelectSpans, so the same expectations are run against
// each set of span loops.
class BlendSpans : public Draw, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Draw::SetUp();
        // The skip leaves out the test body, but TearDown still runs and selects a usable level
        // again.
        if (!platform::raster::SelectSpans(GetParam())) GTEST_SKIP() << "not on this processor";
    }
};

TEST_P(BlendSpans, EveryModeAtEveryParameter) {
    // Images one row high keep the rows of ExpectBlend apart. The alpha 0x80 used for the next two
    // is 128, the same as the half coverage.
    const int opaque = Solid(SPAN, 1, 0xFF000000u | SOURCE);
    const int half = Solid(SPAN, 1, 0x80000000u | SOURCE);
    const int narrow = Solid(6, 1, 0x80000000u | SOURCE);
    for (const BlendCase& c : BLEND_CASES) ExpectBlend(c, opaque, half, narrow);
}

TEST_P(BlendSpans, BrightTintsTheSourceUnderEveryMode) {
    const int opaque = Solid(SPAN, 1, 0xFF000000u | SOURCE);
    const int half = Solid(SPAN, 1, 0x80000000u | SOURCE);
    const int narrow = Solid(6, 1, 0x80000000u | SOURCE);
    // The images keep their own colours, as bright is applied when they are drawn. Green becomes
    // (100 * 63 + 255) >> 8 = 25, or 0x19, and blue (50 * 63 + 255) >> 8 = 13, or 0x0D.
    SetDrawBright(255, 63, 63);
    for (const BlendCase& c : TINTED_CASES) ExpectBlend(c, opaque, half, narrow);
}

// The blend of one pixel as the rasterizer documents it, written plainly.
uint32_t ModelPixel(uint32_t d, uint32_t s, int mode, int param, int bright[3]) {
    auto div255 = [](int x) { return (x + 255) >> 8; };
    param = std::clamp(param, 0, 255);
    int a = static_cast<int>(s >> 24);
    if (mode != DX_BLENDMODE_NOBLEND) a = div255(a * param);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        int sc = div255(static_cast<int>((s >> shift) & 0xFF) * bright[c]);
        const int dc = static_cast<int>((d >> shift) & 0xFF);
        if (mode == DX_BLENDMODE_INVSRC) sc = 255 - sc;
        const int oc = mode == DX_BLENDMODE_ADD ? std::min(255, dc + div255(sc * a)) : div255(sc * a + dc * (255 - a));
        out |= static_cast<uint32_t>(oc) << shift;
    }
    return out;
}

// A xorshift generator with a fixed seed, so a failing trial comes back on the next run. The state
// must not be 0, as it would then stay 0.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Both ends are included: In(0, 2) gives 0, 1 or 2. `hi` must not be below `lo`, since hi - lo
    // + 1 is the divisor.
    int In(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// Random cuts of a picture made of clear, opaque and translucent stretches,
// drawn anywhere under random modes, against a per-pixel model of the same
// draw over a patterned screen.
TEST_P(BlendSpans, RectGraphsMatchAPerPixelModel) {
    Random rng{0x9E3779B9u + static_cast<uint32_t>(GetParam())};
    const int W = 150, H = 40;
    std::vector<uint32_t> picture;
    while (picture.size() < static_cast<size_t>(W * H)) {
        const int kind = rng.In(0, 2), length = rng.In(1, 40);
        for (int k = 0; k < length; ++k) {
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint32_t>(rng.In(1, 254));
            picture.push_back(alpha << 24 | (rng.Next() & 0xFFFFFF));
        }
    }
    picture.resize(W * H);
    const int image = platform::test::LoadGraphFromPixels(W, H, picture.data());
    const int modes[] = {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD, DX_BLENDMODE_INVSRC};
    std::vector<uint32_t> want(std::size(backBuffer));
    for (int trial = 0; trial < 80; ++trial) {
        // A cut of the picture, a rectangle of the cut, a place and a state.
        const bool whole = trial % 2;
        const int cx = whole ? 0 : rng.In(-20, W - 1), cy = whole ? 0 : rng.In(-5, H - 1);
        const int cutW = whole ? W : rng.In(1, 160), cutH = whole ? H : rng.In(1, 45);
        const int cut = whole ? image : DerivationGraph(cx, cy, cutW, cutH, image);
        if (cut == -1) continue;
        // The cut draws as its own picture: the part of the rectangle inside
        // the picture, (ox, oy) its corner there.
        const int ox = std::max(cx, 0), oy = std::max(cy, 0);
        const int cw = std::min(W, cx + cutW) - ox, ch = std::min(H, cy + cutH) - oy;
        const int sx = rng.In(-10, 100), sy = rng.In(-5, 30), w = rng.In(0, 170), h = rng.In(0, 45);
        const int x = rng.In(-180, 660), y = rng.In(-50, 490);
        const bool turn = rng.In(0, 1);
        const int mode = modes[rng.In(0, 3)], param = rng.In(-10, 270);
        int bright[3] = {255, 255, 255};
        if (trial % 3 == 0)
            for (int& b : bright) b = rng.In(0, 255);
        SCOPED_TRACE(::testing::Message()
                     << "trial " << trial << " mode " << mode << " param " << param << " src " << sx << "," << sy << " "
                     << w << "x" << h << " at " << x << "," << y << (turn ? " turned" : ""));
        for (size_t i = 0; i < want.size(); ++i) backBuffer[i] = (static_cast<uint32_t>(i) * 2654435761u) >> 8;
        std::copy(std::begin(backBuffer), std::end(backBuffer), want.begin());
        const bool shows = !(mode != DX_BLENDMODE_NOBLEND && std::clamp(param, 0, 255) == 0);
        for (int j = 0; j < h && shows; ++j)
            for (int i = 0; i < w; ++i) {
                const int X = x + i, Y = y + j;
                const int u = sx + (turn ? w - 1 - i : i), v = sy + j;
                if (X < 0 || X >= 640 || Y < 0 || Y >= 480 || u < 0 || u >= cw || v < 0 || v >= ch) continue;
                uint32_t& d = want[static_cast<size_t>(Y) * 640 + X];
                d = ModelPixel(d, picture[static_cast<size_t>(oy + v) * W + ox + u], mode, param, bright);
            }
        SetDrawBlendMode(mode, param);
        SetDrawBright(bright[0], bright[1], bright[2]);
        DrawRectGraph(x, y, sx, sy, w, h, cut, TRUE, turn);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawBright(255, 255, 255);
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += backBuffer[i] != want[i];
        ASSERT_EQ(wrong, 0u);
        if (cut != image) DeleteGraph(cut);
    }
}

// One suite for each level, so the test's name tells which span loops failed.
INSTANTIATE_TEST_SUITE_P(Plain, BlendSpans, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Sse2, BlendSpans, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Avx2, BlendSpans, ::testing::Values(2));

TEST_F(Draw, TransparentPixelsStayUntouchedUnderEveryMode) {
    // Three pixels have alpha 0 but different colours: white, black and SOURCE's own. One opaque
    // pixel stands among them.
    const uint32_t row[4] = {0x00FFFFFFu, 0xFF000000u | SOURCE, 0x00000000u, 0x00C86432u};
    const int sprite = platform::test::LoadGraphFromPixels(4, 1, row);
    for (int mode : {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD, DX_BLENDMODE_INVSRC}) {
        Paint(DESTINATION);
        SetDrawBlendMode(mode, 255);
        DrawGraph(0, 0, sprite, TRUE);
        EXPECT_EQ(Pixel(0, 0), DESTINATION) << mode;
        // The opaque pixel must change, which proves that the draw took place and the untouched
        // neighbours mean something.
        EXPECT_NE(Pixel(1, 0), DESTINATION) << mode;
        EXPECT_EQ(Pixel(2, 0), DESTINATION) << mode;
        EXPECT_EQ(Pixel(3, 0), DESTINATION) << mode;
    }
}

TEST_F(Draw, BlendModeAndBrightAreIndependentAndSurviveClearing) {
    EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_NOBLEND);
    SetDrawBright(255, 63, 63);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 261);
    Paint(0x123456);
    ClearDrawScreen();
    // Clearing gives black although a blend mode and a tint are set.
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_ALPHA);
    // The 261 given above is stored already clamped.
    EXPECT_EQ(platform::drawState.blendParam, 255);
    EXPECT_EQ(platform::drawState.brightG, 63);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    // Setting the blend mode must not reset the tint, and the lines below check the opposite
    // direction.
    EXPECT_EQ(platform::drawState.brightB, 63);
    SetDrawBright(255, 255, 255);
    EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_NOBLEND);
}

TEST_F(Draw, ColoursAreRgbWithBlackZero) {
    EXPECT_EQ(GetColor(0, 0, 0), 0u);
    EXPECT_EQ(GetColor(14, 14, 14), 0x0E0E0Eu);
    // Red is the highest of the three bytes and blue the lowest; 192 is 0xC0.
    EXPECT_EQ(GetColor(0, 255, 192), 0x00FFC0u);
}

// ---- Boxes -----------------------------------------------------------------

TEST_F(Draw, BoxesAreHalfOpen) {
    // The second corner is exclusive: 10 to 13 covers columns 10, 11 and 12. A box whose second
    // corner is not beyond the first on both axes draws nothing, and its corners are not swapped.
    struct Case {
        int x1, y1, x2, y2;
        std::vector<int> drawn;  // bounding box, or empty for nothing
    } cases[] = {
        {10, 20, 13, 22, {10, 20, 13, 22}},
        {0, 448, 1, 480, {0, 448, 1, 480}},
        {0, 448, 0, 480, {}},  // a loading bar of width 0
        {5, 5, 4, 9, {}},
        {5, 5, 9, 5, {}},
        {-10, -10, 2, 3, {0, 0, 2, 3}},
        {630, 470, 700, 900, {630, 470, 640, 480}},
    };
    for (const Case& c : cases) {
        ClearDrawScreen();
        DrawFillBox(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        // An empty result is checked by counting, since DrawnBox has no meaningful box for an
        // untouched screen.
        if (c.drawn.empty()) {
            EXPECT_EQ(CountNot(0), 0) << c.x1 << "," << c.y1;
        } else {
            EXPECT_EQ(DrawnBox(), c.drawn) << c.x1 << "," << c.y1;
            // The count must equal the area, so a box with holes fails: 10..13 by 20..22 is 3 * 2
            // = 6 pixels.
            EXPECT_EQ(CountNot(0), (c.drawn[2] - c.drawn[0]) * (c.drawn[3] - c.drawn[1]));
        }
    }
    ClearDrawScreen();
    DrawBox(10, 10, 14, 13, 0xFFFFFF, FALSE);
    EXPECT_EQ(CountNot(0), 10);  // the outline of 4 x 3
    EXPECT_EQ(Pixel(11, 11), 0u);
    // The outline's lower right corner lies at (13, 12), one short of the coordinates passed in.
    EXPECT_EQ(Pixel(13, 12), 0xFFFFFFu);
}

TEST_F(Draw, HudFramesEncloseTheGauges) {
    const uint32_t frame = GetColor(14, 14, 14);
    const int bar = Solid(256, 20, 0xFF00FF00u);
    // Two outlines, one inside the other, make a frame 2 pixels thick: columns 338 and 339 on the
    // left, 596 and 597 on the right.
    DrawLineBox(338, 54, 598, 66, frame);
    DrawLineBox(339, 55, 597, 65, frame);
    DrawRectGraph(340, 56, 0, 0, 256, 8, bar, TRUE, FALSE);
    // Here the frame is a filled box that the gauge then covers, so the gauge has to be drawn
    // second.
    DrawBox(338, 438, 598, 462, frame, TRUE);
    DrawRectGraph(340, 440, 0, 0, 256, 20, bar, TRUE, FALSE);
    DrawRectGraph(340, 76, 0, 0, 0, 8, bar, TRUE, FALSE);  // an empty gauge
    // One row through each gauge. Both frames must look the same from the side, though they are
    // drawn in different ways.
    for (int y : {60, 450}) {
        EXPECT_EQ(Pixel(337, y), 0u);
        EXPECT_EQ(Pixel(338, y), frame);
        EXPECT_EQ(Pixel(339, y), frame);
        for (int x = 340; x < 596; ++x) ASSERT_EQ(Pixel(x, y), 0x00FF00u) << x;
        EXPECT_EQ(Pixel(596, y), frame);
        EXPECT_EQ(Pixel(597, y), frame);
        EXPECT_EQ(Pixel(598, y), 0u);
    }
    // Going down through the upper gauge: frame on rows 54 and 55, bar on 56 to 63, frame on 64
    // and 65.
    const int column[] = {53, 54, 55, 56, 63, 64, 65, 66};
    const uint32_t want[] = {0, frame, frame, 0x00FF00u, 0x00FF00u, frame, frame, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Pixel(400, column[i]), want[i]) << column[i];
    EXPECT_EQ(Pixel(400, 439), frame);
    EXPECT_EQ(Pixel(400, 440), 0x00FF00u);
    EXPECT_EQ(Pixel(400, 459), 0x00FF00u);
    EXPECT_EQ(Pixel(400, 460), frame);
    EXPECT_EQ(Pixel(400, 462), 0u);
    // The gauge of width 0 must not leave even its first column.
    EXPECT_EQ(Pixel(340, 76), 0u);
}

TEST_F(Draw, TranslucentOutlineBlendsEachPixelOnce) {
    Paint(0x404040);
    // With a translucent colour, a corner drawn by both a horizontal and a vertical side would
    // come out lighter than the rest.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawLineBox(100, 100, 110, 105, 0xFFFFFF);
    // The middle of the top side belongs to one side only and serves as the reference for all
    // other edge pixels.
    const uint32_t edge = Pixel(105, 100);
    EXPECT_NE(edge, 0x404040u);
    for (int x = 100; x < 110; ++x) {
        EXPECT_EQ(Pixel(x, 100), edge);
        EXPECT_EQ(Pixel(x, 104), edge);
    }
    for (int y = 100; y < 105; ++y) {
        EXPECT_EQ(Pixel(100, y), edge);
        EXPECT_EQ(Pixel(109, y), edge);
    }
    // Two sides of 10 pixels, and two of 3 because the corners already belong to the horizontal
    // ones: 26 pixels.
    EXPECT_EQ(CountNot(0x404040), 2 * 10 + 2 * 3);
}

// ---- Clipping ---------------------------------------------------------------

TEST_F(Draw, ImagesClipAtEveryEdge) {
    const int image = Pattern(8, 8);
    // An 8 x 8 picture at x = 636 shows its first 4 columns, at y = 476 its first 4 rows, and at x
    // = -7 just its last column.
    const int at[][2] = {{-3, 10}, {636, 10}, {10, -3}, {10, 476}, {-3, -3}, {636, 476}, {-7, 200}};
    for (const auto& p : at) {
        SCOPED_TRACE(::testing::Message() << p[0] << ", " << p[1]);
        ClearDrawScreen();
        DrawGraph(p[0], p[1], image, TRUE);
        ExpectPatternAt(p[0], p[1], 8, 8);
    }
}

TEST_F(Draw, FarOffScreenDrawsNothingAndNeverWraps) {
    const int image = Pattern(8, 8);
    const std::vector<uint8_t> mask(64, 255);
    // Near the ends of the int range a sum such as x + width overflows, and a wrapped result could
    // land on the screen. -16 and 656 lie just outside the left and right edges.
    const int far[] = {INT_MIN, INT_MIN + 1, -100000, -16, 656, 100000, INT_MAX - 4, INT_MAX};
    for (int a : far)
        for (int b : {a, 10}) {
            DrawGraph(a, b, image, TRUE);
            DrawGraph(b, a, image, TRUE);
            DrawRectGraph(a, b, 0, 0, 8, 8, image, TRUE, TRUE);
            // The huge size is added to a source offset of 2, so the source rectangle's end does
            // not fit an int either.
            DrawRectGraph(b, a, 2, 2, INT_MAX, INT_MAX, image, TRUE, FALSE);
            DrawRotaGraph(a, b, 1.0, 0.3, image, TRUE);
            platform::BlendCoverage(a, b, mask.data(), 8, 8, 8, 0xFFFFFF);
            platform::BlendCoverage(b, a, mask.data(), 8, 8, 8, 0xFFFFFF);
            // Adds without overflow in the test itself: INT_MAX - 4 plus 8 stops at INT_MAX.
            auto plus = [](int v, int n) { return v > INT_MAX - n ? INT_MAX : v + n; };
            DrawFillBox(a, b, plus(a, 8), plus(b, 1), 0xFFFFFF);
            DrawLineBox(b, a, plus(b, 1), plus(a, 8), 0xFFFFFF);
        }
    // Source offsets that reach beyond the picture show nothing of it.
    DrawRectGraph(0, 0, INT_MAX - 2, INT_MIN, 8, 8, image, TRUE, FALSE);
    // The source runs from INT_MIN up to column -2, so even this width never reaches the picture's
    // column 0.
    DrawRectGraph(0, 0, INT_MIN, 0, INT_MAX, 8, image, TRUE, TRUE);
    EXPECT_EQ(CountNot(0), 0);

    // A box over the whole int range must still cover the screen. It also gives the background for
    // the next draw.
    DrawFillBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0x0000FF);
    EXPECT_EQ(CountNot(0x0000FF), 0);
    DrawRotaGraph(320, 240, 1e12, 0.5, image, TRUE);  // covers the whole screen
    // No pixel may keep the blue, so a scale of 1e12 must neither leave gaps nor be dropped.
    EXPECT_EQ(CountNot(0x0000FF), platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT);
}

TEST_F(Draw, RectGraphShowsOnlyThePictureAndNoNegativeSizes) {
    const int image = Pattern(8, 8);
    DrawRectGraph(100, 100, 4, 4, 8, 8, image, TRUE, FALSE);  // reaches past the picture
    // Of the 8 x 8 rectangle just the picture's last 4 columns and rows exist, and they stay at
    // the rectangle's upper left.
    ExpectPatternAt(100, 100, 4, 4, 4, 4);
    ClearDrawScreen();
    // A negative width does not mirror; like the zero height below, it draws nothing.
    DrawRectGraph(100, 100, 0, 0, -3, 8, image, TRUE, FALSE);
    DrawRectGraph(100, 100, 0, 0, 8, 0, image, TRUE, FALSE);
    EXPECT_EQ(CountNot(0), 0);
}

// ---- Mirroring and rotation ---------------------------------------------------

TEST_F(Draw, TurnMirrorsTheCellInItsOwnPlace) {
    // Two 5 x 2 cells; the second has transparent and translucent pixels, so
    // the runs of every kind are mirrored too.
    std::vector<uint32_t> sheet(10 * 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 10; ++i) sheet[j * 10 + i] = PatternPixel(i, j);
    // Column 1 of the second cell is clear and column 2 half transparent. Its other pixels are
    // opaque.
    sheet[6] = 0x00000000u;
    sheet[7] = 0x80FFFFFFu;
    const int image = platform::test::LoadGraphFromPixels(10, 2, sheet.data());
    // Column 0 takes sheet column 9, column 2 the translucent column 7 and column 3 the clear
    // column 6. White at alpha 0x80 over black gives (255 * 128 + 255) >> 8 = 128, or 0x80.
    auto expected = [&](int i, int j) {  // cell 1 column i mirrored, over black
        const uint32_t s = sheet[j * 10 + 5 + (4 - i)];
        if (s >> 24 == 0) return 0u;
        if (s >> 24 == 0x80) return 0x808080u;
        return s & 0xFFFFFF;
    };
    // Fully on the screen, then with two columns cut off on the left, then with two cut off on the
    // right. Clipping must not shift the mirrored columns.
    for (int x : {100, -2, 637}) {
        SCOPED_TRACE(x);
        ClearDrawScreen();
        DrawRectGraph(x, 50, 5, 0, 5, 2, image, TRUE, TRUE);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 5; ++i)
                if (x + i >= 0 && x + i < 640) {
                    EXPECT_EQ(Pixel(x + i, 50 + j), expected(i, j)) << i << "," << j;
                }
        // The neighbouring columns are looked at only where they lie on the screen, because Pixel
        // has no bounds check.
        if (x > 0) {
            EXPECT_EQ(Pixel(x - 1, 50), 0u);
        }
        if (x + 5 < 640) {
            EXPECT_EQ(Pixel(x + 5, 50), 0u);
        }
    }
    // Mirroring a cell that reaches past the picture keeps its place.
    ClearDrawScreen();
    // The cell spans sheet columns 8 to 11 but the sheet ends at 9. Mirrored, the missing 11 and
    // 10 come first and leave screen columns 100 and 101 empty.
    DrawRectGraph(100, 50, 8, 0, 4, 1, image, TRUE, TRUE);
    EXPECT_EQ(Pixel(100, 50), 0u);
    EXPECT_EQ(Pixel(101, 50), 0u);
    EXPECT_EQ(Pixel(102, 50), PatternPixel(9, 0) & 0xFFFFFF);
    EXPECT_EQ(Pixel(103, 50), PatternPixel(8, 0) & 0xFFFFFF);
}

TEST_F(Draw, RotaGraphCentresTheDerivedRectangle) {
    const int sheet = Pattern(240, 80);
    // The cut starts at sheet column 40, so the rotation has to centre on the cut and not on the
    // sheet it came from.
    const int cell = DerivationGraph(40, 0, 40, 80, sheet);
    DrawRotaGraph(300, 408, 1.0, 0.0, cell, TRUE);
    // 40 x 80 about (300, 408): x 280..319, y 368..447, its lower edge on y 448.
    for (int j = 0; j < 80; ++j)
        for (int i = 0; i < 40; ++i) ASSERT_EQ(Pixel(280 + i, 368 + j), PatternPixel(40 + i, j) & 0xFFFFFF);
    EXPECT_EQ(DrawnBox(), (std::vector<int>{280, 368, 320, 448}));
}

TEST_F(Draw, RotaGraphQuarterTurnIsClockwise) {
    const int image = Pattern(4, 2);
    // The screen's y axis points down, so a positive angle turns clockwise. The 4 x 2 picture
    // becomes 2 wide and 4 high: columns 99 and 100, rows 98 to 101.
    DrawRotaGraph(100, 100, 1.0, M_PI / 2, image, TRUE);
    // The top row turns to the right column, read downwards.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Pixel(100, 98 + i), PatternPixel(i, 0) & 0xFFFFFF) << i;
        EXPECT_EQ(Pixel(99, 98 + i), PatternPixel(i, 1) & 0xFFFFFF) << i;
    }
    // All 8 source pixels appear once; a gap or a doubled pixel would change the count.
    EXPECT_EQ(CountNot(0), 8);
}

// The turned draw as it was first written, a test per pixel and a blend of
// every pixel of the turned box's rows: what the drawing must still give.
void DrawTurnedPixelByPixel(const std::vector<uint32_t>& pixels, int w, int h, int x, int y, double scale,
                            double angle) {
    const platform::raster::BlendSetup b = platform::raster::CurrentBlend();
    const double c = std::cos(angle), s = std::sin(angle);
    const double halfW = w * scale * 0.5, halfH = h * scale * 0.5;
    const double extentX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    const double extentY = std::fabs(s) * halfW + std::fabs(c) * halfH;
    auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit))); };
    const int left = clampTo(std::floor(x - extentX) - 1, 640), right = clampTo(std::ceil(x + extentX) + 1, 640);
    const int top = clampTo(std::floor(y - extentY) - 1, 480), bottom = clampTo(std::ceil(y + extentY) + 1, 480);
    if (left >= right || top >= bottom) return;
    const double ic = c / scale, is = s / scale;
    const double inverseIc = std::fabs(ic) < 1e-12 ? 0 : 1 / ic, inverseIs = std::fabs(is) < 1e-12 ? 0 : -1 / is;
    auto narrow = [](double p0, double dp, double inverse, double limit, double& lo, double& hi) {
        if (inverse == 0) {
            if (p0 < 0 || p0 >= limit) hi = lo;
            return;
        }
        double a = -p0 * inverse, e = (limit - p0) * inverse;
        if (dp < 0) std::swap(a, e);
        lo = std::max(lo, a);
        hi = std::min(hi, e);
    };
    constexpr double ONE = 4294967296.0;
    const int64_t du = std::llround(ic * ONE), dv = std::llround(-is * ONE);
    const uint64_t uLimit = static_cast<uint64_t>(w) << 32, vLimit = static_cast<uint64_t>(h) << 32;
    uint32_t line[640];
    for (int row = top; row < bottom; ++row) {
        const double dy = row + 0.5 - y, dx = left + 0.5 - x;
        const double u0 = dx * ic + dy * is + w * 0.5, v0 = -dx * is + dy * ic + h * 0.5;
        double lo = 0, hi = right - left;
        narrow(u0, ic, inverseIc, w, lo, hi);
        narrow(v0, -is, inverseIs, h, lo, hi);
        if (lo >= hi) continue;
        const int k0 = static_cast<int>(std::max(0.0, std::floor(lo) - 1));
        const int k1 = static_cast<int>(std::min<double>(right - left, std::ceil(hi) + 1));
        if (k0 >= k1) continue;
        int64_t u = static_cast<int64_t>(std::floor((u0 + k0 * ic) * ONE));
        int64_t v = static_cast<int64_t>(std::floor((v0 - k0 * is) * ONE));
        for (int k = k0; k < k1; ++k, u += du, v += dv) {
            const bool inside = static_cast<uint64_t>(u) < uLimit && static_cast<uint64_t>(v) < vLimit;
            line[k] = inside ? pixels[static_cast<size_t>(v >> 32) * w + static_cast<size_t>(u >> 32)] : 0;
        }
        platform::raster::spans->image(backBuffer + row * 640 + left + k0, 0, line + k0, 0, k1 - k0, 1, b);
    }
}

// The thrown hammers (32 x 32, whole size, turned by x / 20) and the witch's
// balls (96 x 96 at 0.666666, turned by x / 50) at the angles their flight
// gives them, all over the screen and past its edges, under the blends they
// meet: pixel for pixel what the first turned draw gave. NURUPEKO_TURN_SWEEP
// (a number) widens the sweep for a run outside the suite.
TEST_F(Draw, TurnedDrawsGiveTheFirstRoutinesPixels) {
    const char* sweep = std::getenv("NURUPEKO_TURN_SWEEP");
    const int scale = sweep ? std::max(1, std::atoi(sweep)) : 1;
    struct Sprite {
        int size;
        double scale, perPixel;  // angle = x / perPixel
        int margin;              // clear columns on the left, half as many clear rows at the bottom
    } sprites[] = {{32, 1.0, 20.0, 0}, {96, 0.666666f, 50.0, 0}, {32, 1.0, 20.0, 5}, {96, 0.666666f, 50.0, 9}};
    const int modes[][2] = {{DX_BLENDMODE_NOBLEND, 0},
                            {DX_BLENDMODE_ALPHA, 127},
                            {DX_BLENDMODE_INVSRC, 127},
                            {DX_BLENDMODE_ADD, 200},
                            {DX_BLENDMODE_ALPHA, 255}};
    std::vector<uint32_t> reference(std::size(backBuffer));
    long long draws = 0, wrong = 0;
    for (const Sprite& sp : sprites) {
        std::vector<uint32_t> px(static_cast<size_t>(sp.size) * sp.size);
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t alpha[] = {0, 0, 255, 255, 255, 90, 200};
            px[i] = alpha[(i * 7 + i / sp.size) % 7] << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
            const bool clear =
                static_cast<int>(i % sp.size) < sp.margin || static_cast<int>(i / sp.size) >= sp.size - sp.margin / 2;
            if (clear) px[i] &= 0x00FFFFFF;
        }
        const int image = platform::test::LoadGraphFromPixels(sp.size, sp.size, px.data());
        // Quarter turns, as doubles and as floats, and a hair either side:
        // rows along which the source point barely moves across or down.
        std::vector<double> quarters;
        for (int q = 0; q <= 8; ++q)
            for (double hair : {0.0, 1e-13, -1e-13, 1e-7, -1e-7}) {
                quarters.push_back(q * M_PI / 2 + hair);
                quarters.push_back(static_cast<float>(q * M_PI / 2 + hair));
            }
        const int steps = 120 * scale;
        for (int step = 0; step < steps + static_cast<int>(quarters.size()) * 2; ++step) {
            // World x of a thrown shot: any float, here spread over a long flight.
            const float worldX = static_cast<float>(step) * (4096.0f / steps) + static_cast<float>(step % 7) * 0.37f;
            const double angle = step < steps ? static_cast<float>(worldX / static_cast<float>(sp.perPixel))
                                              : quarters[(step - steps) / 2];
            const int x = (step * 53) % 760 - 60, y = (step * 31) % 600 - 60;
            const int* mode = modes[step % std::size(modes)];
            SetDrawBlendMode(mode[0], mode[1]);
            // Every build of the spans in turn (0 plain, 1 SSE2, 2 AVX2).
            if (!platform::raster::SelectSpans(step % 3)) platform::raster::SelectSpans(0);
            Paint(0x123456);
            DrawTurnedPixelByPixel(px, sp.size, sp.size, x, y, sp.scale, angle);
            std::copy(std::begin(backBuffer), std::end(backBuffer), reference.begin());
            Paint(0x123456);
            DrawRotaGraph(x, y, sp.scale, angle, image, TRUE);
            for (size_t i = 0; i < reference.size(); ++i) wrong += backBuffer[i] != reference[i];
            ++draws;
        }
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    EXPECT_EQ(wrong, 0) << "over " << draws << " draws";
}

// Where each row of a turned draw starts is worked out four rows at a time
// where the processor has AVX2: it must give the plain routine's every bit,
// at the game's own angles and scales, at quarter turns (a step along a row
// that does not move across or down) and at odd ones.
TEST_F(Draw, EveryBuildStartsTurnedRowsWhereThePlainRoutineDoes) {
    using platform::raster::TurnedSetup;
    using platform::raster::TurnedStart;
    std::vector<TurnedSetup> setups;
    const double scales[] = {1.0, static_cast<float>(0.666666f), 0.37, 2.5};
    for (int step = 0; step < 400; ++step) {
        const double scale = scales[step % 4];
        const double angle = step % 9 == 0 ? (step / 9 % 5) * M_PI / 2 : static_cast<float>(step * 1.37f / 20.0f);
        const double size = step % 2 ? 96 : 32;
        const double c = std::cos(angle), s = std::sin(angle);
        TurnedSetup f = {};
        f.ic = c / scale;
        f.is = s / scale;
        f.inverseIc = std::fabs(f.ic) < 1e-12 ? 0 : 1 / f.ic;
        f.inverseIs = std::fabs(f.is) < 1e-12 ? 0 : -1 / f.is;
        f.dx = -(step % 40) - 0.5;
        f.y = (step * 31) % 600 - 60;
        f.halfW = f.halfH = size * 0.5;
        f.uMin = step % 3;
        f.vMin = step % 5 == 0 ? 2 : 0;
        f.uSpan = size - f.uMin - (step % 4);
        f.vSpan = size - f.vMin;
        f.width = 40 + step % 100;
        f.shownU = step % 7;
        f.shownV = step % 3;
        f.shownW = f.uSpan - f.shownU - step % 2;
        f.shownH = f.vSpan - f.shownV;
        f.shownWholeU = f.shownU == 0 && f.shownW == f.uSpan;
        f.shownWholeV = f.shownV == 0 && f.shownH == f.vSpan;
        setups.push_back(f);
    }
    int compared = 0;
    for (int level : {1, 2}) {
        if (!platform::raster::SelectSpans(level)) continue;
        for (const TurnedSetup& f : setups) {
            const int top = static_cast<int>(f.y) - 70, bottom = top + 141;
            std::vector<TurnedStart> plain(141), built(141);
            platform::raster::PlainTurnedStarts(f, top, bottom, plain.data());
            platform::raster::spans->turnedStarts(f, top, bottom, built.data());
            for (size_t row = 0; row < plain.size(); ++row) {
                const TurnedStart &a = plain[row], &b = built[row];
                SCOPED_TRACE(::testing::Message() << "build " << level << ", row " << row << ", ic " << f.ic);
                ASSERT_EQ(a.k0 < a.k1, b.k0 < b.k1);
                if (a.k0 >= a.k1) continue;
                ASSERT_EQ(std::vector<int64_t>({a.k0, a.k1, a.s0, a.s1, a.u, a.v}),
                          std::vector<int64_t>({b.k0, b.k1, b.s0, b.s1, b.u, b.v}));
                ++compared;
            }
        }
    }
    if (!platform::raster::SelectSpans(2)) platform::raster::SelectSpans(1);
    EXPECT_GT(compared, 10000);
}

TEST_F(Draw, RotaGraphScales) {
    const int image = Pattern(2, 2);
    DrawRotaGraph(100, 100, 2.0, 0.0, image, TRUE);
    // Each source pixel becomes a 2 x 2 block, since i / 2 gives 0, 0, 1, 1. The 4 x 4 result
    // starts 2 pixels left of and above the centre.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(98 + i, 98 + j), PatternPixel(i / 2, j / 2) & 0xFFFFFF);
    EXPECT_EQ(CountNot(0), 16);

    // The witch's ball: 96 x 96 at 0.666666 shows 64 x 64.
    ClearDrawScreen();
    const int ball = Solid(96, 96, 0xFFFFFFFFu);
    // 96 * 0.666666 is slightly below 64, yet the edge must not lose a row or column: 200 - 32 =
    // 168 up to 232, exclusive.
    DrawRotaGraph(200, 200, 0.666666f, 0.0, ball, TRUE);
    EXPECT_EQ(DrawnBox(), (std::vector<int>{168, 168, 232, 232}));
    EXPECT_EQ(CountNot(0), 64 * 64);
}

TEST_F(Draw, RotaGraphTakesHugeAngles) {
    const int image = Solid(32, 32, 0xFFFFFFFFu);
    // 1600 radians are more than 250 full turns, and the negative angle checks the other
    // direction.
    for (double angle : {1600.0, -1599.3, 1e6}) {
        ClearDrawScreen();
        DrawRotaGraph(300, 200, 1.0, angle, image, TRUE);
        // A turned square of side 32 keeps its area and stays within its circle.
        EXPECT_NEAR(CountNot(0), 32 * 32, 32 * 4) << angle;
        const std::vector<int> box = DrawnBox();
        // Half the diagonal of a square of side 32 is about 22.6, so no pixel may lie more than 23
        // from the centre.
        EXPECT_GE(box[0], 300 - 23);
        EXPECT_LE(box[2], 300 + 23);
        EXPECT_GE(box[1], 200 - 23);
        EXPECT_LE(box[3], 200 + 23);
    }
}

// ---- Cuts, cells and handles ---------------------------------------------------

TEST_F(Draw, DerivedGraphsShareThePixelsAndClip) {
    const int parent = Pattern(8, 8);
    const int cut = DerivationGraph(2, 3, 4, 4, parent);
    ASSERT_GT(cut, 0);
    DrawGraph(50, 60, cut, TRUE);
    // The cut shows the parent from (2, 3) on and nothing beyond its own 4 x 4 pixels.
    ExpectPatternAt(50, 60, 4, 4, 2, 3);

    // A cut of a cut counts from its parent's corner.
    const int inner = DerivationGraph(1, 1, 2, 2, cut);
    ClearDrawScreen();
    DrawGraph(0, 0, inner, TRUE);
    // The offsets add up: (2, 3) from the first cut and (1, 1) from the second give the parent's
    // (3, 4).
    EXPECT_EQ(Pixel(0, 0), PatternPixel(3, 4) & 0xFFFFFF);
    EXPECT_EQ(CountNot(0), 4);

    // Deleting the parent or a cut leaves the others drawing.
    DeleteGraph(parent);
    // The pixels must live as long as any handle uses them, so the inner cut still draws after
    // both handles above it are gone.
    DeleteGraph(cut);
    ClearDrawScreen();
    DrawGraph(0, 0, inner, TRUE);
    EXPECT_EQ(Pixel(1, 1), PatternPixel(4, 5) & 0xFFFFFF);

    // Rectangles reaching outside the picture are clipped; wholly outside: -1.
    const int sheet = Pattern(8, 8);
    // Columns 6 and 7 and rows 0 and 1 are what is left inside the 8 x 8 picture. The cut's (0, 0)
    // is then the corner of that part, not of the rectangle asked for.
    const int corner = DerivationGraph(6, -2, 4, 4, sheet);
    ClearDrawScreen();
    DrawGraph(0, 0, corner, TRUE);
    EXPECT_EQ(DrawnBox(), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(Pixel(0, 0), PatternPixel(6, 0) & 0xFFFFFF);
    // Column 8 is the first one outside. The cuts below end exactly at the picture's corner, have
    // no width, or have far edges that overflow an int.
    EXPECT_EQ(DerivationGraph(8, 0, 2, 2, sheet), -1);
    EXPECT_EQ(DerivationGraph(-4, -4, 4, 4, sheet), -1);
    EXPECT_EQ(DerivationGraph(0, 0, 0, 4, sheet), -1);
    EXPECT_EQ(DerivationGraph(INT_MAX, INT_MAX, INT_MAX, INT_MAX, sheet), -1);
}

TEST_F(Draw, InvalidHandlesAreIgnored) {
    const int deleted = Pattern(4, 4);
    EXPECT_EQ(DeleteGraph(deleted), 0);
    // A handle made for a sound must be refused by the graph functions, because a handle also
    // carries its kind.
    const int sound = platform::MakeHandle(platform::HANDLE_SOUND, 0, 0);
    // Zero, negative numbers, a deleted graph, a handle of another kind and the ends of the int
    // range must all be turned down without drawing.
    for (int h : {0, -1, deleted, sound, 0x7FFFFFFF, INT_MIN}) {
        EXPECT_EQ(DeleteGraph(h), -1) << h;
        EXPECT_EQ(DerivationGraph(0, 0, 2, 2, h), -1) << h;
        EXPECT_EQ(platform::GraphAsyncState(h), -1) << h;
        DrawGraph(0, 0, h, TRUE);
        DrawRectGraph(0, 0, 0, 0, 4, 4, h, TRUE, TRUE);
        DrawRotaGraph(10, 10, 1.0, 1.0, h, TRUE);
    }
    EXPECT_EQ(CountNot(0), 0);

    // A stale handle stays dead when its slot has a new owner.
    std::vector<int> fresh;
    // With this many loads the slot freed above can be taken again, and the old handle must
    // neither reappear nor draw the new picture.
    for (int i = 0; i < 400; ++i) fresh.push_back(Solid(1, 1, 0xFFFFFFFFu));
    for (int h : fresh) {
        EXPECT_NE(h, deleted);
        EXPECT_EQ(platform::GraphAsyncState(h), 0);
    }
    DrawGraph(0, 0, deleted, TRUE);
    EXPECT_EQ(CountNot(0), 0);

    // InitGraph ends the life of all graph handles at once. Drawing them afterwards does nothing
    // and their state is -1.
    InitGraph();
    for (int h : fresh) DrawGraph(0, 0, h, TRUE);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(platform::GraphAsyncState(fresh[0]), -1);
}

// ---- Put-off clears --------------------------------------------------------------

// An opaque w x h pattern with the pixel at (holeX, holeY) given alpha `holeAlpha`.
int PatternWithHole(int w, int h, int holeX, int holeY, uint32_t holeAlpha) {
    std::vector<uint32_t> pixels;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) pixels.push_back(PatternPixel(i, j));
    uint32_t& hole = pixels[static_cast<size_t>(holeY) * w + holeX];
    // The pixel keeps its colour and only its alpha changes.
    hole = (hole & 0xFFFFFF) | holeAlpha << 24;
    return platform::test::LoadGraphFromPixels(w, h, pixels.data());
}

// With clears put off, what follows a clear ends in the picture it gives
// when the clear is done at once, from a screen full of an old picture.
TEST_F(Draw, APutOffClearGivesThePictureOfAClearDoneAtOnce) {
    const int screen = Pattern(640, 480), part = Pattern(200, 100);
    const int translucentDot = PatternWithHole(640, 480, 320, 240, 128);
    const int clearCorner = PatternWithHole(200, 100, 199, 99, 0);
    const uint8_t coverage[3] = {255, 128, 40};
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"opaque picture over the whole screen", [&] { DrawGraph(0, 0, screen, TRUE); }},
        {"opaque picture over a part", [&] { DrawGraph(100, 60, part, TRUE); }},
        {"opaque picture past the top left", [&] { DrawGraph(-50, -30, part, TRUE); }},
        {"opaque picture past the bottom right", [&] { DrawGraph(500, 420, part, TRUE); }},
        {"two screens one above the other",
         [&] {
             DrawGraph(0, -200, screen, TRUE);
             DrawGraph(0, 280, screen, TRUE);
         }},
        {"mirrored cut of an opaque picture", [&] { DrawRectGraph(300, 200, 10, 5, 120, 60, part, TRUE, TRUE); }},
        {"opaque picture inverted and tinted",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_INVSRC, 255);
             SetDrawBright(200, 100, 50);
             DrawGraph(0, 0, screen, TRUE);
         }},
        {"opaque picture at half alpha",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
             DrawGraph(0, 0, screen, TRUE);
         }},
        {"opaque picture added",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
             DrawGraph(0, 0, screen, TRUE);
         }},
        {"screen picture with one translucent pixel", [&] { DrawGraph(0, 0, translucentDot, TRUE); }},
        {"picture with a clear corner", [&] { DrawGraph(100, 60, clearCorner, TRUE); }},
        {"opaque box then a picture beside it",
         [&] {
             DrawBox(10, 10, 300, 200, 0x336699, TRUE);
             DrawGraph(400, 300, part, TRUE);
         }},
        {"translucent box",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100);
             DrawBox(0, 0, 640, 480, 0x336699, TRUE);
         }},
        {"outline", [&] { DrawBox(20, 20, 600, 400, 0xFFFFFF, FALSE); }},
        {"glyph coverage", [&] { platform::BlendCoverage(30, 40, coverage, 3, 1, 3, 0xFFFFFF); }},
        {"turned picture", [&] { DrawRotaGraph(320, 240, 1.0, 0.5, part, TRUE); }},
        {"nothing drawn, then the flip", [&] { ScreenFlip(); }},
        {"an invisible draw and one off the screen, then the flip",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 0);
             DrawGraph(0, 0, screen, TRUE);
             SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
             DrawGraph(700, 0, part, TRUE);
             ScreenFlip();
         }},
    };
    std::vector<uint32_t> atOnce(std::size(backBuffer));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool putOff : {false, true}) {
            platform::DeferClears(putOff);
            for (size_t i = 0; i < std::size(backBuffer); ++i)
                backBuffer[i] = (static_cast<uint32_t>(i) * 2654435761u) >> 8;
            ClearDrawScreen();
            EXPECT_EQ(platform::ClearPending(), putOff);
            c.draw();
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            SetDrawBright(255, 255, 255);
            // What the flip would show: the rest of a put-off clear settled.
            platform::SettleClear();
            EXPECT_FALSE(platform::ClearPending());
            if (!putOff) std::copy(std::begin(backBuffer), std::end(backBuffer), atOnce.begin());
        }
        size_t wrong = 0;
        for (size_t i = 0; i < atOnce.size(); ++i) wrong += backBuffer[i] != atOnce[i];
        EXPECT_EQ(wrong, 0u);
        platform::DeferClears(false);
    }
}

// ---- PNG decoding -------------------------------------------------------------

struct PngPicture {
    int width = 0, height = 0, colorType = 0, bitDepth = 0;
    std::vector<std::vector<uint8_t>> rows;  // packed as the format stores them
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    // A separate flag is needed because a `transparent` of all zeros is itself a valid colour.
    bool transparentColor = false;
    png_color_16 transparent = {};
    bool interlaced = false;
};

// Each row must hold as many bytes as width, colour type and bit depth call for, since the encoder
// gets only a pointer to it.
PngPicture Picture(int w, int h, int colorType, int bitDepth, std::vector<std::vector<uint8_t>> rows) {
    PngPicture p;
    p.width = w;
    p.height = h;
    p.colorType = colorType;
    p.bitDepth = bitDepth;
    p.rows = std::move(rows);
    return p;
}

// `alpha` may be shorter than the palette, as the PNG format allows; entries without a value are
// opaque.
PngPicture WithPalette(PngPicture p, std::vector<png_color> palette, std::vector<uint8_t> alpha = {}) {
    p.palette = std::move(palette);
    p.paletteAlpha = std::move(alpha);
    return p;
}

PngPicture WithTransparent(PngPicture p, png_color_16 color) {
    p.transparentColor = true;
    p.transparent = color;
    return p;
}

// libpng calls this for each piece of output. The io pointer is the vector that Encode passed to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Returns the finished file in memory, or an empty vector when libpng reports an error.
std::vector<uint8_t> Encode(const PngPicture& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp to this point, so the write struct is freed here as well
    // as at the end.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colorType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    if (!p.paletteAlpha.empty())
        png_set_tRNS(png, info, p.paletteAlpha.data(), static_cast<int>(p.paletteAlpha.size()), nullptr);
    if (p.transparentColor) png_set_tRNS(png, info, nullptr, 0, &p.transparent);
    // Writes the chunks that stand before the image data, so header, palette and transparency must
    // have been set by now.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // The row pointers lead straight into p.rows and stay valid because `p` is not changed. libpng
    // takes them as non-const.
    for (const auto& r : p.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(Png, DecodesEveryColourTypeToArgb) {
    png_color_16 green = {};
    green.green = 255;
    png_color_16 gray7 = {};
    gray7.gray = 7;
    struct Case {
        const char* name;
        PngPicture picture;
        std::vector<uint32_t> want;
    } cases[] = {
        {"rgba 8",
         Picture(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{255, 0, 0, 255, 0, 255, 0, 128, 1, 2, 3, 0}}),
         {0xFFFF0000u, 0x8000FF00u, 0x00010203u}},
        {"rgb 8", Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {{10, 20, 30, 40, 50, 60}}), {0xFF0A141Eu, 0xFF28323Cu}},
        {"rgb 8 with a transparent colour",
         WithTransparent(Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {{0, 255, 0, 0, 254, 0}}), green),
         {0x0000FF00u, 0xFF00FE00u}},
        {"palette 8 with alpha",
         WithPalette(Picture(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}), {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}},
                     {255, 0}),
         {0xFF090909u, 0xFFFF0000u, 0x000000FFu}},
        {"palette 2",
         WithPalette(Picture(3, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x24}}), {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}),
         {0xFF010101u, 0xFF030303u, 0xFF020202u}},
        {"gray 1",
         Picture(3, 2, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}, {0x60}}),
         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"gray 8 with a transparent value",
         WithTransparent(Picture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 8}}), gray7),
         {0x00070707u, 0xFF080808u}},
        {"gray and alpha 16",
         Picture(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0x80, 0x80, 0xFF, 0xFF, 0x11, 0x11, 0x22, 0x22}}),
         {0xFF808080u, 0x22111111u}},
        {"rgb 16", Picture(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xFF, 0xFF, 0x00, 0x00, 0x40, 0x40}}), {0xFFFF0040u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Encode(c.picture);
        ASSERT_FALSE(file.empty());
        platform::DecodedPng png;
        std::string error;
        ASSERT_TRUE(platform::DecodePng(file.data(), file.size(), png, &error)) << error;
        EXPECT_EQ(png.width, c.picture.width);
        EXPECT_EQ(png.height, c.picture.height);
        EXPECT_EQ(png.pixels, c.want);
    }
}

PngPicture Gradient(int w, int h, bool interlaced) {
    PngPicture p = Picture(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    p.interlaced = interlaced;
    for (int j = 0; j < h; ++j) {
        std::vector<uint8_t> row;
        for (int i = 0; i < w; ++i) {
            // All four channels change with the position, so swapped channels or misplaced rows
            // give different pixels. For the 11 x 9 pictures used here none of the values wraps.
            const uint8_t px[4] = {uint8_t(i * 20), uint8_t(j * 20), uint8_t(i ^ j), uint8_t(255 - i - j)};
            row.insert(row.end(), px, px + 4);
        }
        p.rows.push_back(row);
    }
    return p;
}

TEST(Png, InterlacedPicturesDecodeLikePlainOnes) {
    platform::DecodedPng plain, interlaced;
    const auto a = Encode(Gradient(11, 9, false)), b = Encode(Gradient(11, 9, true));
    ASSERT_TRUE(platform::DecodePng(a.data(), a.size(), plain));
    ASSERT_TRUE(platform::DecodePng(b.data(), b.size(), interlaced));
    EXPECT_EQ(plain.pixels, interlaced.pixels);
    // The comparison above would also pass if both files were decoded wrongly in the same way, so
    // one pixel is checked against its known value.
    EXPECT_EQ(plain.pixels[2 * 11 + 3], 0xFA3C2801u);  // (3, 2): r 60, g 40, b 1, a 250
}

// Offset of the chunk `type` (its length field) in a PNG file.
size_t FindChunk(const std::vector<uint8_t>& file, const char* type) {
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length =
            size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        if (std::memcmp(&file[at + 4], type, 4) == 0) return at;
        at += 12 + length;
    }
    return 0;
}

void FixCrc(std::vector<uint8_t>& file, size_t chunk) {
    const size_t length =
        size_t(file[chunk]) << 24 | size_t(file[chunk + 1]) << 16 | size_t(file[chunk + 2]) << 8 | file[chunk + 3];
    const uLong crc = crc32(0, &file[chunk + 4], static_cast<uInt>(length + 4));
    for (int k = 0; k < 4; ++k) file[chunk + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
}

// Writes the highest byte first, as PNG does: 0x01020304 becomes 01 02 03 04.
void PutBigEndian(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

TEST(Png, RefusesTruncatedCorruptAndOversizedFiles) {
    const std::vector<uint8_t> good = Encode(Gradient(11, 9, false));
    platform::DecodedPng png;
    ASSERT_TRUE(platform::DecodePng(good.data(), good.size(), png));
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + length);
        EXPECT_FALSE(platform::DecodePng(cut.data(), cut.size(), png)) << "cut at " << length;
    }
    EXPECT_FALSE(platform::DecodePng(nullptr, 0, png));

    const size_t ihdr = FindChunk(good, "IHDR"), idat = FindChunk(good, "IDAT");
    ASSERT_GT(ihdr, 0u);
    ASSERT_GT(idat, 0u);
    std::vector<uint8_t> badCrc = good;
    badCrc[ihdr + 8] ^= 1;
    std::vector<uint8_t> badData = good;
    for (size_t k = idat + 10; k < idat + 20; ++k) badData[k] = 0xFF;
    FixCrc(badData, idat);
    // A flipped byte of the zlib stream's closing checksum: inflate still
    // succeeds, so only the chunk's CRC can tell.
    std::vector<uint8_t> badIdatCrc = good;
    const size_t idatLength =
        size_t(good[idat]) << 24 | size_t(good[idat + 1]) << 16 | size_t(good[idat + 2]) << 8 | good[idat + 3];
    badIdatCrc[idat + 8 + idatLength - 1] ^= 1;
    std::vector<uint8_t> notPng = good;
    notPng[1] = 'X';
    std::vector<uint8_t> badType = good;
    badType[ihdr + 8 + 9] = 5;  // no such colour type
    FixCrc(badType, ihdr);
    const std::vector<uint8_t>* corrupt[] = {&badCrc, &badIdatCrc, &badData, &notPng, &badType};
    for (const auto* file : corrupt) {
        std::string error;
        EXPECT_FALSE(platform::DecodePng(file->data(), file->size(), png, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(png.pixels.empty());
    }

    // Pictures beyond the limits are refused from their header alone.
    const uint32_t sizes[][2] = {{100000, 1}, {1, 8193}, {8192, 8192}, {0, 5}, {0x80000000u, 1}};
    for (const auto& size : sizes) {
        std::vector<uint8_t> big = good;
        PutBigEndian(big, ihdr + 8, size[0]);
        PutBigEndian(big, ihdr + 12, size[1]);
        FixCrc(big, ihdr);
        EXPECT_FALSE(platform::DecodePng(big.data(), big.size(), png)) << size[0] << " x " << size[1];
    }
}

// `file` with a chunk put before its IDAT chunk; `declared` is the length its
// header claims (the data's own length when 0).
std::vector<uint8_t> WithChunkBeforeIdat(const std::vector<uint8_t>& file, const char* type,
                                         const std::vector<uint8_t>& data, uint32_t declared = 0) {
    // Room for length, type and CRC, 12 bytes in all, besides the data.
    std::vector<uint8_t> chunk(12 + data.size());
    PutBigEndian(chunk, 0, static_cast<uint32_t>(data.size()));
    std::memcpy(&chunk[4], type, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    FixCrc(chunk, 0);
    // Must follow FixCrc, which uses the length field to find the data's end. A false length set
    // earlier would make it read and write outside the chunk.
    if (declared) PutBigEndian(chunk, 0, declared);
    std::vector<uint8_t> out = file;
    // `file` must contain an IDAT chunk; without one the offset would be 0 and the chunk would
    // land before the signature.
    out.insert(out.begin() + static_cast<ptrdiff_t>(FindChunk(file, "IDAT")), chunk.begin(), chunk.end());
    return out;
}

TEST(Png, SkipsChunksItDoesNotNeedAndRefusesOversizedOnes) {
    const std::vector<uint8_t> good = Encode(Gradient(11, 9, false));
    platform::DecodedPng plain;
    ASSERT_TRUE(platform::DecodePng(good.data(), good.size(), plain));
    std::vector<uint8_t> text(1000, 'x');
    text[7] = 0;                           // keyword "xxxxxxx"
    std::vector<uint8_t> junk(300, 0xA5);  // neither a zlib stream nor a colour profile
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool decodes;
    } cases[] = {
        {"a text chunk", WithChunkBeforeIdat(good, "tEXt", text), true},
        {"a broken compressed text", WithChunkBeforeIdat(good, "zTXt", junk), true},
        {"a broken colour profile", WithChunkBeforeIdat(good, "iCCP", junk), true},
        {"a chunk of our own", WithChunkBeforeIdat(good, "abCd", junk), true},
        {"a text chunk of the largest size",
         WithChunkBeforeIdat(good, "tEXt", std::vector<uint8_t>(platform::PNG_MAX_CHUNK, 'x')), true},
        {"a text chunk one byte larger",
         WithChunkBeforeIdat(good, "tEXt", std::vector<uint8_t>(platform::PNG_MAX_CHUNK + 1, 'x')), false},
        {"a text chunk declaring 2 GiB", WithChunkBeforeIdat(good, "tEXt", text, 0x7FFFFFFF), false},
        {"a text chunk declaring one byte past the file",
         WithChunkBeforeIdat(good, "tEXt", text, 1001 + static_cast<uint32_t>(good.size())), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DecodedPng png;
        std::string error;
        EXPECT_EQ(platform::DecodePng(c.file.data(), c.file.size(), png, &error), c.decodes) << error;
        if (c.decodes) EXPECT_EQ(png.pixels, plain.pixels);
        else EXPECT_FALSE(error.empty());
    }
}

// This process's peak resident memory in kB, as the kernel counts it.
long PeakKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    // Stays -1 when the status file cannot be opened or has no such line.
    long kb = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    if (status) std::fclose(status);
    return kb;
}

TEST(Png, CompressedTextCostsNoMemory) {
    // A hundred compressed text chunks of 7 MB of zeros each, 7 KB apiece in
    // the file: kept as text they would cost 700 MB.
    std::vector<uint8_t> zeros(7u << 20, 0);
    // compressBound gives the most that the packed data can take. compress() then sets packedSize
    // to the real length.
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    // The keyword "Comment", its closing zero and the compression method 0 make 9 bytes, and the
    // packed data follows them.
    std::vector<uint8_t> bomb = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    bomb.resize(bomb.size() + packedSize);
    ASSERT_EQ(compress(bomb.data() + 9, &packedSize, zeros.data(), static_cast<uLong>(zeros.size())), Z_OK);
    bomb.resize(9 + packedSize);
    // Assigning an empty vector gives the 7 MB back before the measurement.
    zeros = std::vector<uint8_t>();
    std::vector<uint8_t> file = Encode(Gradient(11, 9, false));
    for (int i = 0; i < 100; ++i) file = WithChunkBeforeIdat(file, "zTXt", bomb);
    // Taken once the file is built, so that the memory used for building it is already part of the
    // peak and only the decoder can raise it.
    const long before = PeakKb();
    platform::DecodedPng png;
    std::string error;
    EXPECT_TRUE(platform::DecodePng(file.data(), file.size(), png, &error)) << error;
    // Both values are in kB, so the limit is 100 MB, far below the 700 MB that the unpacked texts
    // would take.
    EXPECT_LT(PeakKb() - before, 100 * 1024);
}

// ---- Loading from the data archive ----------------------------------------------

class ArchiveLoads : public Draw {
protected:
    void SetUp() override {
        Draw::SetUp();
        path_ = std::string(TEST_BINARY_DIR) + "/platform_draw_test_" + std::to_string(getpid()) + ".bin";
        // A 64 x 32 sheet of eight 16 x 16 cells, pattern colours.
        PngPicture sheet = Picture(64, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
        for (int j = 0; j < 32; ++j) {
            std::vector<uint8_t> row;
            for (int i = 0; i < 64; ++i) {
                const uint32_t p = PatternPixel(i, j);
                const uint8_t px[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
                row.insert(row.end(), px, px + 4);
            }
            sheet.rows.push_back(row);
        }
        std::vector<uint8_t> file = Encode(sheet);
        std::vector<uint8_t> broken(file.begin(), file.begin() + file.size() / 2);
        // A picture the size of the screen, in the same pattern.
        PngPicture screen = Picture(platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT, PNG_COLOR_TYPE_RGB, 8, {});
        for (int j = 0; j < platform::SCREEN_HEIGHT; ++j) {
            std::vector<uint8_t> row;
            for (int i = 0; i < platform::SCREEN_WIDTH; ++i) {
                const uint32_t p = PatternPixel(i, j);
                const uint8_t px[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                row.insert(row.end(), px, px + 3);
            }
            screen.rows.push_back(row);
        }
        std::vector<uint8_t> screenFile = Encode(screen);
        std::vector<uint8_t> screenBroken(screenFile.begin(), screenFile.end() - screenFile.size() / 4);
        std::string error;
        ASSERT_TRUE(archive::Write(path_,
                                   {{"texture/sheet.png", file},
                                    {"texture/broken.png", broken},
                                    {"texture/screen.png", screenFile},
                                    {"texture/screenbroken.png", screenBroken}},
                                   KEY, &error))
            << error;
        platform::test::SetArchivePath(path_);
        SetDXArchiveExtension(L"bin");
        SetDXArchiveKeyString(L"DrawTestKey0123");
    }
    void TearDown() override {
        SetUseASyncLoadFlag(FALSE);
        platform::AsyncShutdown();
        Draw::TearDown();
        platform::test::SetArchivePath("");
        std::remove(path_.c_str());
    }
    static constexpr const char* KEY = "DrawTestKey0123";
    std::string path_;
};

TEST_F(ArchiveLoads, LoadGraphAndCellsDrawTheSheet) {
    for (int async : {FALSE, TRUE}) {
        SCOPED_TRACE(async ? "async" : "in place");
        SetUseASyncLoadFlag(async);
        // Drops the pictures of the first round, so that the second cannot draw from them.
        InitGraph();
        const int sheet = LoadGraph(L"data/texture/sheet.png", TRUE);
        int cells[10];
        // Folder and file name are written in other case than in the archive and must still be
        // found. Ten cells are asked for though the 4 x 2 grid has eight; the two extra ones get
        // handles too.
        ASSERT_EQ(LoadDivGraph(L"data/Texture/SHEET.png", 10, 4, 2, 16, 16, cells), 0);
        ASSERT_GT(sheet, 0);
        for (int h : cells) ASSERT_GT(h, 0);
        // A background load may still be running here, so the state can be pending or done but not
        // failed.
        EXPECT_NE(platform::GraphAsyncState(sheet), -1);

        ClearDrawScreen();
        // Drawing has to wait for a load that is still running, as the picture is checked right
        // after it.
        DrawGraph(3, 4, sheet, TRUE);
        ExpectPatternAt(3, 4, 64, 32);
        // Cell 6 is column 2, row 1; cell 9 is on a third row, past the
        // picture's lower edge: nothing of it shows.
        ClearDrawScreen();
        DrawGraph(100, 100, cells[6], TRUE);
        ExpectPatternAt(100, 100, 16, 16, 32, 16);
        ClearDrawScreen();
        DrawGraph(0, 0, cells[9], TRUE);
        EXPECT_EQ(CountNot(0), 0);
        // Once drawn, sheet and cells alike must report a finished load.
        EXPECT_EQ(platform::GraphAsyncState(sheet), 0);
        EXPECT_EQ(platform::GraphAsyncState(cells[3]), 0);
    }
}

TEST_F(ArchiveLoads, FailedLoadsGiveMinusOneOrAFailedHandle) {
    int cells[4] = {7, 7, 7, 7};
    EXPECT_EQ(LoadGraph(L"data/texture/missing.png"), -1);
    EXPECT_EQ(LoadGraph(L"data/texture/broken.png"), -1);
    EXPECT_EQ(LoadGraph(L"data/texture/screenbroken.png"), -1);  // checked whole at load, though drawn later
    EXPECT_EQ(LoadDivGraph(L"data/texture/broken.png", 4, 2, 2, 8, 8, cells), -1);
    for (int h : cells) EXPECT_EQ(h, -1);

    SetUseASyncLoadFlag(TRUE);
    const int broken = LoadGraph(L"data/texture/broken.png");
    ASSERT_GT(broken, 0);
    ASSERT_EQ(LoadDivGraph(L"data/texture/missing.png", 4, 2, 2, 8, 8, cells), 0);
    DrawGraph(0, 0, broken, TRUE);  // waits for the load, then draws nothing
    DrawGraph(0, 0, cells[0], TRUE);
    EXPECT_EQ(DerivationGraph(0, 0, 4, 4, broken), -1);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(platform::GraphAsyncState(broken), -1);
    EXPECT_EQ(platform::GraphAsyncState(cells[3]), -1);
}

// A full-screen picture keeps its file between its draws: it is decoded when
// drawn and dropped once unseen for a second of frames, and it shows the
// same pixels each time. Its decoded size stays reserved in the budget of
// all pictures from the load on, so a decode later can never exceed it.
TEST_F(ArchiveLoads, FullScreenPicturesDecodeWhenDrawnAndDropWhenUnseen) {
    constexpr long long PIXEL_BYTES = 4LL * platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT;
    for (int async : {FALSE, TRUE}) {
        SCOPED_TRACE(async ? "async" : "in place");
        InitGraph();
        const long long before = platform::pictureBudget.used;
        SetUseASyncLoadFlag(async);
        const int screen = LoadGraph(L"data/texture/screen.png", TRUE);
        SetUseASyncLoadFlag(FALSE);
        ASSERT_GT(screen, 0);
        EXPECT_FALSE(platform::test::GraphPixelsKept(screen));
        const long long reserved = platform::pictureBudget.used - before;
        EXPECT_GE(reserved, PIXEL_BYTES);

        for (int round = 0; round < 2; ++round) {
            ClearDrawScreen();
            ASSERT_EQ(DrawGraph(0, 0, screen, TRUE), 0);
            ExpectPatternAt(0, 0, platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT);
            for (int frame = 1; frame <= 60; ++frame) ScreenFlip();
            EXPECT_TRUE(platform::test::GraphPixelsKept(screen));
            ScreenFlip();
            EXPECT_FALSE(platform::test::GraphPixelsKept(screen));
            EXPECT_EQ(platform::pictureBudget.used - before, reserved);
        }
        InitGraph();
        EXPECT_EQ(platform::pictureBudget.used, before);
    }
}

TEST_F(ArchiveLoads, CutOfAPendingLoadWaitsForIt) {
    SetUseASyncLoadFlag(TRUE);
    const int sheet = LoadGraph(L"data/texture/sheet.png");
    const int cut = DerivationGraph(16, 8, 8, 8, sheet);
    // The sheet is deleted when its load may not have finished. The cut must still receive the
    // pixels, as it shares them with the sheet.
    DeleteGraph(sheet);
    ASSERT_GT(cut, 0);
    DrawGraph(0, 0, cut, TRUE);
    // The cut's corner is the sheet's (16, 8), which must hold even though the size was perhaps
    // unknown when the cut was asked for.
    ExpectPatternAt(0, 0, 8, 8, 16, 8);
}

}  // namespace
