// Frame pacing on the virtual clock, the frame-rate figure and the blink timer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/frame_timing.h"

namespace {

class FrameTiming : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        fpsFrameCount = 0;
        fpsWindowStart = 0;
        fpsValue = 0.0f;
    }
    // One paced frame whose own work takes workMs; returns the time it ended.
    int RunFrame(int workMs) {
        UpdateFpsCounter();
        platform::VirtualAdvanceMs(workMs);
        WaitForNextFrame();
        return GetNowCount();
    }
};

TEST_F(FrameTiming, FramesEndOnTheSixtiethsOfTheWindow) {
    int start = GetNowCount();
    std::vector<int> ends;
    for (int i = 0; i < 4; i++) ends.push_back(RunFrame(1) - start);
    EXPECT_EQ(ends, (std::vector<int>{16, 33, 50, 66}));
}

TEST_F(FrameTiming, ALateFrameIsFollowedByFramesWithoutWaits) {
    int start = GetNowCount();
    RunFrame(1);                         // ends at 16
    int lateEnd = RunFrame(60) - start;  // its work alone runs to 76
    EXPECT_EQ(lateEnd, 76);
    // Frames 3 and 4 are due at 50 and 66: both run at once.
    EXPECT_EQ(RunFrame(1) - start, 77);
    EXPECT_EQ(RunFrame(1) - start, 78);
    // Frame 5 is due at 83: the schedule is met again.
    EXPECT_EQ(RunFrame(1) - start, 83);
}

TEST_F(FrameTiming, FrameRateShowsZeroUntilTheSixtyFirstFrame) {
    for (int frame = 1; frame <= 60; frame++) {
        RunFrame(2);
        EXPECT_EQ(fpsValue, 0.0f) << frame;
    }
    UpdateFpsCounter();  // frame 61 closes the first window of 60 frames
    EXPECT_NEAR(fpsValue, 60.0f, 0.1f);
}

TEST_F(FrameTiming, AClockWrapNeitherStallsNorDividesByZero) {
    // The window started just before the 31-bit clock wrapped.
    fpsFrameCount = 30;
    fpsWindowStart = GetNowCount() + 5;  // "now" lies before the start: the wrap
    int before = GetNowCount();
    WaitForNextFrame();
    EXPECT_LE(GetNowCount() - before, 17);

    // A whole window measured as 0 ms keeps the previous figure.
    fpsValue = 59.5f;
    fpsFrameCount = 60;
    fpsWindowStart = GetNowCount();
    UpdateFpsCounter();
    EXPECT_EQ(fpsValue, 59.5f);
    EXPECT_EQ(fpsFrameCount, 1);
}

TEST(BlinkTimer, RisesAndFallsOverFiveHundredTenFrames) {
    blinkTimer = 0;
    pulseDirection = 0;
    int zeros = 0, tops = 0;
    std::vector<int> firstValues;
    for (int frame = 0; frame < 510; frame++) {
        StepBlinkTimer();
        if (firstValues.size() < 3) firstValues.push_back(blinkTimer);
        zeros += blinkTimer == 0;
        tops += blinkTimer == 255;
    }
    EXPECT_EQ(firstValues, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(blinkTimer, 0);
    EXPECT_EQ(pulseDirection, 0);
}

}  // namespace
