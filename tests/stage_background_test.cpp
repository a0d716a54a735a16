// The background pictures, the scrolling ninth background, and the wind of
// the windy stage: its cycle, its push on the player and what stops it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "support/play_globals.h"

namespace {

// Fixture for tests that draw a frame and then look at the globals, the sound log or a pixel of
// the back buffer. The pictures are made once for the suite, while SetUp puts the scroll, wind and
// gate variables back before each test. A test sets the globals it cares about, calls Frame and
// reads the result.
class Background : public testing::Test {
protected:
    static void SetUpTestSuite() {
        LoadLoggedSounds("stage_background_test");
        // Each background a picture of one colour; the scrolling one a top
        // and a bottom half of their own; the gust a small square.
        const int slots[] = {TEX_BG_00, TEX_BG_01, TEX_BG_02, TEX_BG_03, TEX_BG_04, TEX_BG_05, TEX_BG_06, TEX_BG_07};
        std::vector<uint32_t> pixels(640 * 480);
        for (int i = 0; i < 8; i++) {
            // Picture i gets blue 0x10 * (i + 1), so background index n shows as n * 0x10: index 4
            // draws TEX_BG_03, which is 0x40.
            std::fill(pixels.begin(), pixels.end(), 0xFF000000u | (0x10 * (i + 1)));
            textureHandles[slots[i]] = platform::test::LoadGraphFromPixels(640, 480, pixels.data());
        }
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) pixels[y * 640 + x] = y < 240 ? 0xFF00A000u : 0xFF00B000u;
        textureHandles[TEX_BG_08] = platform::test::LoadGraphFromPixels(640, 480, pixels.data());
        std::vector<uint32_t> gust(16 * 16, 0xFFC00000u);
        textureHandles[TEX_WIND] = platform::test::LoadGraphFromPixels(16, 16, gust.data());
    }
    static void TearDownTestSuite() {
        // The log sink and the archive path belong to the whole platform layer and outlive this
        // suite, so they are put back for whatever runs next in the process.
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }

    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        backgroundIndex = 0;
        bgScrollY = 0;
        stageGimmick = GIMMICK_NONE;
        windState = WIND_IDLE;
        windSpriteX = windSpriteY = windPassCount = 0;
        windForce = 0.0f;
        paused = 0;
        gameOverState = GAME_OVER_NONE;
        stageRunning = 1;
        warpState = WARP_NONE;
        seEnabled = 1;
        ClearSoundLog();
    }
    // The mask drops the alpha byte, so expected colours are written as plain RGB. There is no
    // bounds check: x must stay within 0 to 639 and y within 0 to 479.
    uint32_t Pixel(int x, int y) { return platform::backBuffer[y * 640 + x] & 0x00FFFFFFu; }
    void Frame() {
        // Clearing first makes a frame that draws no picture read as black, which is what the rows
        // for 0, 10 and -1 expect.
        ClearDrawScreen();
        DrawBackgroundAndWind();
    }
};

TEST_F(Background, EachIndexDrawsItsPictureAndOthersDrawNothing) {
    struct Case {
        int index;
        uint32_t colour;
    } cases[] = {{0, 0}, {1, 0x10}, {4, 0x40}, {5, 0x50}, {8, 0x80}, {10, 0}, {-1, 0}};
    for (const Case& c : cases) {
        backgroundIndex = c.index;
        Frame();
        EXPECT_EQ(Pixel(320, 240), c.colour) << c.index;
    }
}

TEST_F(Background, TheNinthRisesTwoPixelsAFrameAndRepeatsEvery240) {
    backgroundIndex = 9;
    std::vector<int> offsets;
    for (int i = 0; i < 241; i++) {
        // The offset is noted before the frame because the frame draws with it and then moves it
        // by -2.
        offsets.push_back(bgScrollY);
        Frame();
        // The seam between the two copies stays on screen without a gap.
        int seam = offsets.back() + 480;
        // At offset 0 the seam is at row 480, just below the screen, so only the row above it can
        // be read. At offset -478 it is at row 2 and both sides are checked.
        if (seam < 480) {
            EXPECT_EQ(Pixel(0, seam), 0x00A000u) << i;
        }
        if (seam - 1 >= 0 && seam - 1 < 480) {
            EXPECT_EQ(Pixel(0, seam - 1), 0x00B000u) << i;
        }
    }
    EXPECT_EQ(offsets[1], -2);
    EXPECT_EQ(offsets[239], -478);
    EXPECT_EQ(offsets[240], 0);
    // Paused, it still scrolls.
    paused = 1;
    Frame();
    // The 241 frames of the loop left the offset at -2, so one more step gives -4.
    EXPECT_EQ(bgScrollY, -4);
}

TEST_F(Background, TheWindCycleLasts569FramesWithSoundsOnlyWhereTheyBelong) {
    stageGimmick = GIMMICK_WIND;
    std::vector<int> leftStarts;
    std::vector<float> forces;
    int previous = windState;
    // Two whole cycles and one frame more, so the last frame, 1138, is the start of the third
    // cycle and adds one more sound.
    for (int frame = 0; frame < 569 * 2 + 1; frame++) {
        Frame();
        if (windState == WIND_BLOW_LEFT && previous != WIND_BLOW_LEFT) leftStarts.push_back(frame);
        // The force is clamped to 1.4 and then damped by 0.975, so 1.365 is the most a frame can
        // leave behind.
        EXPECT_LE(std::fabs(windForce), 1.365f + 1e-6f) << frame;
        forces.push_back(windForce);
        previous = windState;
    }
    ASSERT_GE(leftStarts.size(), 2u);
    EXPECT_EQ(leftStarts[0], 0);
    EXPECT_EQ(leftStarts[1] - leftStarts[0], 569);
    // Each frame adds -0.3 and then damps: -0.3 * 0.975 = -0.2925, then (-0.2925 - 0.3) * 0.975 =
    // -0.5777.
    EXPECT_NEAR(forces[0], -0.2925f, 1e-5f);
    EXPECT_NEAR(forces[1], -0.5777f, 1e-4f);
    // Per cycle: the leftward start and the two pauses sound, the rightward gusts do not.
    EXPECT_EQ(SoundLogCount("play data/sound/wind.mp3 back"), 3 * 2 + 1);
}

TEST_F(Background, NoPushInAPipeAndNothingMovesWhilePausedOrInAGameOver) {
    stageGimmick = GIMMICK_WIND;
    // Two frames build up some force and get the gust moving, so that the frame in the pipe has
    // something to damp and something to move.
    Frame();
    Frame();
    warpState = WARP_ENTER_DOWN;
    float before = windForce;
    int spriteBefore = windSpriteX;
    Frame();
    EXPECT_FLOAT_EQ(windForce, before * 0.975f);
    EXPECT_EQ(windSpriteX, spriteBefore - 20);  // the gust goes on
    warpState = WARP_NONE;

    // State 0 tests the pause alone and state 1 the game over alone. Unlike in the pipe, the force
    // is not even damped.
    for (int state : {0, 1}) {
        paused = state == 0;
        gameOverState = state == 1 ? GAME_OVER_WAITING : GAME_OVER_NONE;
        float force = windForce;
        int sprite = windSpriteX;
        Frame();
        EXPECT_EQ(windForce, force);
        EXPECT_EQ(windSpriteX, sprite);
        // The sprite may hang off the left edge, so the sample is taken one pixel inside its
        // visible part.
        EXPECT_EQ(Pixel(std::max(sprite, 0) + 1, 1), 0xC00000u);  // the gust stays drawn where it stopped
    }
}

TEST_F(Background, TheWindWaitsForTheIntroAndLeftoverForceDecaysElsewhere) {
    stageGimmick = GIMMICK_WIND;
    stageRunning = 0;
    Frame();
    EXPECT_EQ(windState, WIND_IDLE);
    EXPECT_EQ(SoundLogCount("play data/sound/wind.mp3 back"), 0);

    // The stage is still marked as not running here, so the decay must depend neither on that flag
    // nor on the wind gimmick.
    stageGimmick = GIMMICK_NONE;
    windForce = 3.0f;  // clamped first, then damped
    Frame();
    EXPECT_FLOAT_EQ(windForce, 1.4f * 0.975f);
    Frame();
    EXPECT_FLOAT_EQ(windForce, 1.4f * 0.975f * 0.975f);
    windForce = -2.0f;
    Frame();
    EXPECT_FLOAT_EQ(windForce, -1.4f * 0.975f);
}

}  // namespace
