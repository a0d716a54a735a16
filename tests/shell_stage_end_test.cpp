// Through the real game: a tiny first stage walked to its goal (the clear
// sound, the music stopped, the banner on screen, the next stage after it),
// and a stage of poison that ends in a game over refused at the prompt.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/png_decode.h"
#include "support/game_run.h"
#include "support/map_fixture.h"

namespace {

const char* const KEYBOARD_WINDOWED = "answer yes\nanswer no\n";
// Play of stage 1 begins once its fade-in and intro banner are over.
constexpr int PLAY_STARTS = 313;

// How many pixels of a row differ between two pictures.
int RowDifference(const platform::DecodedPng& a, const platform::DecodedPng& b, int y) {
    int n = 0;
    for (int x = 0; x < 640; x++) n += (a.pixels[y * 640 + x] & 0xFFFFFF) != (b.pixels[y * 640 + x] & 0xFFFFFF);
    return n;
}

int CyanPixels(const platform::DecodedPng& png, int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) n += (png.pixels[y * 640 + x] & 0xFFFFFF) == 0x00FFFF;
    return n;
}

size_t LineIndex(const GameRun& run, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < run.log.size(); i++) {
        if (run.log[i].rfind(prefix, 0) == 0) return i;
    }
    return run.log.size();
}

TEST(StageEnd, AStageWalkedToItsGoalShowsTheBannerAndGoesOn) {
    std::string folder = MakeTestFolder("stage-end-goal");
    FixtureMap map = GrassStage();
    map.Set(1, 12, 12, 21);
    WriteAlteredArchive(folder, {}, "map/map111.fmf", map.Bytes());
    std::string play = std::to_string(PLAY_STARTS);
    GameRun run = RunGameScript(folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) + "key right " + play +
                                                     " 420\nshot 330 before.png\n"
                                                     "shot 500 banner.png\nlimit 700\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    // The clear sound once, with the stage music stopped right after it.
    size_t clear = LineIndex(run, "play data/sound/stageclear.mp3 back");
    ASSERT_LT(clear, run.log.size());
    EXPECT_EQ(LineIndex(run, "play data/sound/stageclear.mp3", clear + 1), run.log.size());
    EXPECT_EQ(run.log[clear + 1], "stop data/bgm/stage1.mp3");
    // Stage 2 is loaded and its music starts after the banner and the fade.
    EXPECT_LT(LineIndex(run, "play data/bgm/stage1.mp3 loop", clear), run.log.size());
    // The banner lies across the middle of the screen; the top is untouched.
    platform::DecodedPng before = Shot(run, "before.png"), banner = Shot(run, "banner.png");
    EXPECT_GT(RowDifference(before, banner, 240), 300);
    EXPECT_EQ(RowDifference(before, banner, 100), 0);
}

TEST(StageEnd, AGameOverRefusedAtThePromptGoesBackToTheTitle) {
    std::string folder = MakeTestFolder("stage-end-game-over");
    WriteAlteredArchive(folder, {}, "map/map111.fmf", PoisonStage().Bytes());
    // Right held from the start of play moves the prompt's cursor to いいえ
    // at once; Return comes later, so the prompt stays on screen a while.
    GameRun run =
        RunGameScript(folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) + "key right 300 1500\nkey return 1400 1500\n"
                                                                            "shot 1350 prompt.png\nlimit 1800\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    size_t lost = LineIndex(run, "play data/sound/poison.mp3");
    ASSERT_LT(lost, run.log.size());
    // いいえ is silent; the title's music comes back after the fade.
    size_t title = LineIndex(run, "play data/bgm/title.mp3 loop", lost);
    EXPECT_LT(title, run.log.size());
    for (size_t i = lost; i < title; i++) EXPECT_NE(run.log[i], "play data/sound/select2.mp3 back") << i;
    // The prompt was on screen with いいえ chosen: cyan there, none on はい.
    platform::DecodedPng prompt = Shot(run, "prompt.png");
    EXPECT_GT(CyanPixels(prompt, 384, 360, 100, 40), 50);
    EXPECT_EQ(CyanPixels(prompt, 192, 360, 60, 40), 0);
}

}  // namespace
