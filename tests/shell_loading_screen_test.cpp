// The loading screen: its frames, its bar and sprite, and the failed loads it
// must report whenever they fail.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/loading_screen.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "support/game_run.h"

namespace {

// Cell k of the sprite sheet is one flat colour of its own.
uint32_t CellColor(int k) { return 0x00102030u + static_cast<uint32_t>(k) * 0x00200000u; }

class LoadingScreen : public testing::Test {
protected:
    void SetUp() override {
        DxLib_End();
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        ASSERT_EQ(DxLib_Init(), 0);
        CreateFonts();
        std::vector<uint32_t> sheet(240 * 80);
        for (int y = 0; y < 80; y++) {
            for (int x = 0; x < 240; x++) sheet[y * 240 + x] = 0xFF000000u | CellColor(x / 40);
        }
        splash = platform::test::LoadGraphFromPixels(240, 80, sheet.data());
        std::vector<uint32_t> wait(200 * 120, 0xFF404040u);
        waitImage = platform::test::LoadGraphFromPixels(200, 120, wait.data());
        // Every table holds a loaded handle: nothing of its own fails.
        for (int& h : textureHandles) h = waitImage;
        for (int& h : tileGraph) h = waitImage;
        for (int& h : bgmHandles) h = waitImage;
        for (int& h : soundHandles) h = waitImage;
        platform::test::SetFlipHook([this](int) { Sample(); });
    }
    void TearDown() override { platform::test::SetFlipHook(nullptr); }
    // The bar's length (its top row) and the sprite cell at its leading end.
    void Sample() {
        int bar = 0;
        while (bar < 640 && platform::backBuffer[448 * 640 + bar] == 0x00FFC0u) bar++;
        barLengths.push_back(bar);
        uint32_t sprite = platform::backBuffer[408 * 640 + bar + 5];
        int cell = -1;
        for (int k = 0; k < 6; k++) {
            if (sprite == CellColor(k)) cell = k;
        }
        cells.push_back(cell);
        textRows.assign(platform::backBuffer + 449 * 640, platform::backBuffer + 480 * 640);
    }
    std::string script = "";
    int splash = 0, waitImage = 0;
    std::vector<int> barLengths, cells;
    std::vector<uint32_t> textRows;  // the last frame's text line
};

// The text line a frame at this percentage shows over a bar of this length.
std::vector<uint32_t> TextAt(double percent, int bar = 0) {
    ClearDrawScreen();
    DrawFillBox(0, 448, bar, 480, GetColor(0, 255, 192));
    int width = GetDrawFormatStringWidthToHandle(font24, L"読み込み中... %.0f％", percent);
    DrawFormatStringToHandle(320 - width / 2, 450, GetColor(255, 255, 255), font24, L"読み込み中... %.0f％", percent);
    return std::vector<uint32_t>(platform::backBuffer + 449 * 640, platform::backBuffer + 480 * 640);
}

TEST_F(LoadingScreen, NothingQueuedShowsOneFrameAtOneHundredPercent) {
    RunLoadingScreen(splash, waitImage);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(barLengths[0], 0);
    EXPECT_EQ(cells[0], 0);
    EXPECT_EQ(textRows, TextAt(100.0));
}

class SlowLoads : public LoadingScreen {
protected:
    SlowLoads() { script = "loads 1\n"; }
};

TEST_F(SlowLoads, TheSpriteStepsEveryThirdFrameAndTheBarTrailsTheText) {
    platform::test::SetArchivePath(std::string(TEST_RUN_DIR) + "/data.bin");
    OpenDataArchive();
    SetUseASyncLoadFlag(TRUE);
    // Twenty loads, one finished per frame.
    for (int i = 0; i < 20; i++) ASSERT_NE(LoadGraph(L"data/texture/star.png", TRUE), -1);
    SetUseASyncLoadFlag(FALSE);
    RunLoadingScreen(splash, waitImage);
    platform::test::SetArchivePath("");
    ASSERT_EQ(cells.size(), 20u);
    std::vector<int> expected = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 0, 0};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(barLengths[0], 0);
    // The first frame's count moves the bar only from the third frame on.
    EXPECT_EQ(barLengths[1], 0);
    EXPECT_EQ(barLengths[2], 6) << "a fifth of the 32 pixels the first load is worth";
    for (size_t i = 2; i < barLengths.size(); i++) EXPECT_GT(barLengths[i], barLengths[i - 1]) << i;
    EXPECT_LT(barLengths.back(), 640) << "the frame that sees the end is the last";
    EXPECT_EQ(textRows, TextAt(95.0, barLengths.back())) << "the last frame counted 19 of 20 before its flip";
}

// Through the real game: loads that fail in the only loading frame of a
// headless run (every load finishes at its flip) are still reported, and so
// are pictures too small for the cells the game cuts from them.
struct FailedLoadCase {
    const char* name;
    std::vector<std::string> missing;
    const char* message;
    const char* smallPicture = nullptr;  // an entry replaced by a plain picture of this size
    int width = 0, height = 0;
};

std::vector<uint8_t> PlainPng(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xC0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr));
    png.resize(size);
    return png;
}

class FailedLoads : public testing::TestWithParam<FailedLoadCase> {};

TEST_P(FailedLoads, EndTheGameWithTheirMessage) {
    const FailedLoadCase& c = GetParam();
    std::string folder = MakeTestFolder(std::string("loading-") + c.name);
    if (c.smallPicture) WriteAlteredArchive(folder, c.missing, c.smallPicture, PlainPng(c.width, c.height));
    else WriteAlteredArchive(folder, c.missing);
    GameRun run = RunGameScript(folder, "answer yes\nanswer no\nlimit 300\n");
    EXPECT_EQ(run.exitCode, 255) << run.stderrText;
    EXPECT_TRUE(LogHas(run, std::string("msgbox 40010 1 ") + c.message)) << c.name;
    EXPECT_FALSE(LogHas(run, "play data/bgm/title.mp3")) << "the title came up";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedLoads,
    testing::Values(
        FailedLoadCase{"tile_sheet", {"texture/tile.png"}, "テクスチャーの読み込みに失敗しました。"},
        FailedLoadCase{"last_texture", {"texture/allstageclear.png"}, "テクスチャーの読み込みに失敗しました。"},
        FailedLoadCase{"last_sound", {"sound/stageclear.mp3"}, "サウンドの読み込みに失敗しました。"},
        FailedLoadCase{
            "texture_and_sound", {"sound/jump.mp3", "texture/star.png"}, "テクスチャーの読み込みに失敗しました。"},
        // One row of the 15 the 240 cells need.
        FailedLoadCase{"short_tile_sheet", {}, "テクスチャーの読み込みに失敗しました。", "texture/tile.png", 512, 32},
        FailedLoadCase{"narrow_tile_sheet", {}, "テクスチャーの読み込みに失敗しました。", "texture/tile.png", 511, 480},
        // The witch's magic ball is cut from x 416 on.
        FailedLoadCase{
            "witch_without_ball", {}, "テクスチャーの読み込みに失敗しました。", "texture/boss4.png", 416, 416}),
    [](const testing::TestParamInfo<FailedLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
