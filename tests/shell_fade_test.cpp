// The 52-frame fades in the real game, read back from its screenshots, and
// the ways out of a fade (escape, a closed window).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/png_decode.h"
#include "support/game_run.h"

namespace {

// Frame 1 is the loading screen; the title's fade-in runs in frames 2 to 53.
// Through the title, stage 1's frames come TITLE_FRAMES later.
const char* const KEYBOARD_WINDOWED = "answer yes\nanswer no\n";

TEST(Fade, FadeInRunsFiftyTwoFramesAndEndsFullyClear) {
    std::string folder = MakeTestFolder("fade-in");
    CopySampleData(folder);
    GameRun run = RunGameScript(
        folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) + "shot 2 first.png\nshot 52 before-last.png\n"
                                                              "shot 53 last.png\nshot 150 banner.png\nlimit 150\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_LE(BrightestChannel(Shot(run, "first.png")), 6);  // alpha 250: all but black
    platform::DecodedPng beforeLast = Shot(run, "before-last.png");
    platform::DecodedPng last = Shot(run, "last.png");
    EXPECT_GT(BrightestChannel(last), 100);
    EXPECT_EQ(beforeLast.pixels, last.pixels);               // alpha 0 and -5: both fully clear
    EXPECT_NE(Shot(run, "banner.png").pixels, last.pixels);  // the intro banner follows the fade
}

TEST(Fade, LeavingThroughThePauseScreenFadesOutToBlack) {
    std::string folder = MakeTestFolder("fade-out");
    CopySampleData(folder);
    // Pause at 400, the title key at 402: the fade-out runs in frames 402 to 453.
    GameRun run = RunGameScript(folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) +
                                                     "key tab 400\nkey t 402\nshot 402 first.png\n"
                                                     "shot 452 before-last.png\nshot 453 last.png\nlimit 453\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_GT(BrightestChannel(Shot(run, "first.png")), 100);
    EXPECT_EQ(BrightestChannel(Shot(run, "before-last.png")), 0);
    EXPECT_EQ(BrightestChannel(Shot(run, "last.png")), 0);
    EXPECT_TRUE(LogHas(run, "play data/sound/select2.mp3 back"));
}

TEST(Fade, EscapeOrACloseDuringAFadeEndTheGameWithCodeZero) {
    for (const char* way : {"key escape 10 12\n", "close 10\n"}) {
        std::string folder = MakeTestFolder("fade-leave");
        CopySampleData(folder);
        GameRun run = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) + way + "limit 200\n");
        EXPECT_EQ(run.exitCode, 0) << way << run.stderrText;
        ASSERT_FALSE(run.log.empty());
        EXPECT_EQ(run.log.back(), "exit 0") << way;
    }
}

}  // namespace
