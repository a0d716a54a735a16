// The intro banner's timing and the pause key's gates.
#include <gtest/gtest.h>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/intro_pause.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"

namespace {

TEST(IntroBanner, SlidesInHoldsAndReleasesPlayAfter259Frames) {
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    ResetPlayState(false);
    int frames = 0, centred = 0;
    // The cap ends the loop even if the banner never releases play.
    while (stageRunning == 0 && frames < 1000) {
        // Read before the call, so the call that moves the banner off centre still counts as a
        // centred frame.
        if (introOffsetX == 0) centred++;
        RunIntroBanner();
        frames++;
        if (frames == 128) {
            EXPECT_EQ(introOffsetX, 0);
        }
    }
    EXPECT_EQ(frames, 259);
    EXPECT_EQ(centred, 91);
    EXPECT_EQ(introOffsetX, -656);
}

// The tests call HandlePauseKey directly, without the stage loop. RunFrames resets neither paused
// nor pauseKeyWasDown, so a second run in the same test carries on from the first.
class PauseKey : public testing::Test {
protected:
    void SetUp() override {
        ResetPlayState(false);
        stageRunning = 1;
        paused = 0;
        pauseKeyWasDown = 0;
        inputDevice = INPUT_KEYBOARD;
        seEnabled = 1;
    }
    // Runs HandlePauseKey over frames 1..n of a script.
    void RunFrames(const std::string& script, int n, void (*beforeFrame)(int) = nullptr) {
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        for (int frame = 1; frame <= n; frame++) {
            // Runs ahead of the key check, so a gate changed here already counts in the same
            // frame.
            if (beforeFrame) beforeFrame(frame);
            HandlePauseKey();
            ScreenFlip();
        }
    }
};

TEST_F(PauseKey, AHeldKeyTogglesOnce) {
    RunFrames("key tab 1 30\n", 30);
    EXPECT_EQ(paused, 1);
    // Frame 1 has the key up, which ends the long hold; only then does frame 2 count as a new
    // press.
    RunFrames("key tab 2 3\n", 5);
    EXPECT_EQ(paused, 0);
}

TEST_F(PauseKey, ThePadPausesWithButtonEight) {
    inputDevice = INPUT_CONTROLLER;
    RunFrames("joypads 1\npad 0x800 2 10\n", 10);
    EXPECT_EQ(paused, 1);
    // The pad's masked bit is stored, 0x800 = 2048, and not a plain 1.
    EXPECT_EQ(pauseKeyWasDown, 2048);
}

TEST_F(PauseKey, AKeyHeldWhileTheGateIsShutDoesNothingUntilPressedAgain) {
    for (int gate = 0; gate < 3; gate++) {
        SetUp();
        // Shut for frames 1..10 (intro, warp or game over), then open.
        static int whichGate;
        // Static, because a lambda passed as a plain function pointer cannot capture the loop
        // variable.
        whichGate = gate;
        RunFrames("key tab 5 20\n", 20, [](int frame) {
            // The key goes down in frame 5 and is still held when the gate opens in frame 11.
            bool shut = frame <= 10;
            stageRunning = shut && whichGate == 0 ? 0 : 1;
            warpState = shut && whichGate == 1 ? 1 : 0;
            gameOverState = shut && whichGate == 2 ? 1 : 0;
        });
        EXPECT_EQ(paused, 0) << gate;
    }
}

TEST_F(PauseKey, DuringTheClearBannerTheKeyOnlyUnpauses) {
    clearState = CLEAR_DESCENDING;
    // The second frame lets the key come up, so the next run's press in frame 1 is a new one.
    RunFrames("key tab 1\n", 2);
    EXPECT_EQ(paused, 0);
    paused = 1;
    RunFrames("key tab 1\n", 2);
    EXPECT_EQ(paused, 0);
    clearState = CLEAR_HOLDING;
    paused = 1;
    RunFrames("key tab 1\n", 2);
    // Once the banner is holding, even unpausing is refused.
    EXPECT_EQ(paused, 1);
}

}  // namespace
