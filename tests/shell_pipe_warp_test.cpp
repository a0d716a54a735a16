// The pipe warp: where the exit pipe puts the player, what the new area
// switches (background, wind, countdown switches) and the camera, and the two
// fades around it.
#include <gtest/gtest.h>

#include <cstring>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/pipe_warp.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/markers.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "support/shell_globals.h"

namespace {

class PipeWarp : public testing::Test {
protected:
    void SetUp() override {
        ResetShellGlobals();
        mapWidth = 200;
        mapHeight = 60;
        stageHasBoss = 0;
        goalPresent = 0;
        warpState = WARP_ENTER_DOWN;
        pipeFrames = 40;
        pipeWarpRequest = 1;
        pipeContactBits = PIPE_MOUTH_BELOW;
        pipeDestX = 3200.0f;
        pipeDestY = 960.0f;
        playerX = 100.0f;
        playerY = 200.0f;
        playerVelX = 3.0f;
        playerVelY = -2.0f;
        areaBackgroundIndex = 5;
        windState = WIND_OFF;
        windSpriteX = 123;
        windPassCount = 2;
    }
};

TEST_F(PipeWarp, TheExitMarkerPlacesThePlayerByTheWayHeEntered) {
    struct Case {
        int entered;
        float x, y;
        int leaving;
    } cases[] = {
        {WARP_ENTER_DOWN, 3200 + 16, 960 - 64, WARP_EXIT_DOWN},
        {WARP_ENTER_UP, 3200 + 16, 960 + 32, WARP_EXIT_UP},
        {WARP_ENTER_RIGHT, 3200 - 64, 960 - 32, WARP_EXIT_RIGHT},
        {WARP_ENTER_LEFT, 3200 + 64, 960 - 32, WARP_EXIT_LEFT},
        {WARP_EXIT_DOWN, 100, 200, WARP_EXIT_DOWN},  // no entering phase: he stays
        {WARP_NONE, 100, 200, WARP_NONE},
    };
    for (const Case& c : cases) {
        SetUp();
        warpState = c.entered;
        MovePlayerToExitPipe();
        EXPECT_EQ(playerX, c.x) << c.entered;
        EXPECT_EQ(playerY, c.y) << c.entered;
        EXPECT_EQ(warpState, c.leaving) << c.entered;
        EXPECT_EQ(playerVelX, 0.0f);
        EXPECT_EQ(playerVelY, 0.0f);
        EXPECT_EQ(pipeFrames, 0);
        EXPECT_EQ(pipeContactBits, 0);
        EXPECT_EQ(backgroundIndex, 5);
        // Centred on the player; the camera clamps it in its next update.
        EXPECT_EQ(scrollX, 304.0f - c.x);
        EXPECT_EQ(scrollY, 240.0f - c.y);
    }
}

TEST_F(PipeWarp, TheWindFollowsTheZoneLastTouched) {
    struct Case {
        int zone, windBefore;
        int windAfter, spriteX, passes;
    } cases[] = {
        {0, WIND_BLOW_LEFT, WIND_OFF, 123, 2},        // into a calm area: the wind stops
        {1, WIND_OFF, WIND_BLOW_LEFT, 640, 0},        // into a windy one: the gusts restart at the right edge
        {1, WIND_BLOW_LEFT, WIND_BLOW_LEFT, 123, 2},  // windy to windy: the cycle goes on
        {1, WIND_IDLE, WIND_IDLE, 123, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        windZone = c.zone;
        windState = c.windBefore;
        MovePlayerToExitPipe();
        EXPECT_EQ(windState, c.windAfter) << c.zone << " " << c.windBefore;
        EXPECT_EQ(windSpriteX, c.spriteX) << c.zone << " " << c.windBefore;
        EXPECT_EQ(windPassCount, c.passes) << c.zone << " " << c.windBefore;
    }
}

TEST_F(PipeWarp, TheWarpRunsBetweenTwoFadesStopsTheSwitchesAndClampsTheCamera) {
    struct Case {
        float destX, destY;
        float scrollX, scrollY;
    } cases[] = {
        {3200, 960, 304 - 3216, 240 - 896},    // mid-map: centred
        {32, 160, 0, 0},                       // near the top-left corner: clamped to the map
        {6368, 1920, 640 - 6400, 480 - 1920},  // the bottom-right corner
    };
    for (const Case& c : cases) {
        SetUp();
        pipeDestX = c.destX;
        pipeDestY = c.destY;
        switchAActive = 1;
        switchATimer = 300;
        switchBActive = 1;
        switchBTimer = 400;
        switchCActive = 1;
        switchCTimer = 600;
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ASSERT_EQ(DxLib_Init(), 0);
        WarpThroughPipe();
        EXPECT_EQ(platform::CurrentFrame(), 1 + 52 + 52);
        DxLib_End();
        EXPECT_EQ(pipeWarpRequest, 0);
        EXPECT_EQ(warpState, WARP_EXIT_DOWN);
        EXPECT_EQ(playerX, c.destX + 16);
        EXPECT_EQ(playerY, c.destY - 64);
        EXPECT_EQ(switchAActive + switchATimer + switchBActive + switchBTimer + switchCActive + switchCTimer, 0);
        EXPECT_EQ(scrollX, c.scrollX) << c.destX;
        EXPECT_EQ(scrollY, c.scrollY) << c.destX;
    }
}

}  // namespace
