// The return after a hazard always ends, also when the last landing point
// lies where the player cannot be: left over from another stage, outside a
// fixed boss arena, or off the map.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

namespace {

TEST(HazardReturn, AnUnreachableLandingPointStillEndsTheFlight) {
    struct Case {
        const char* what;
        int follow;
        float scrollX;
        float landX, landY;
        float endX, endY;  // where he comes to rest, within 8 px
    } cases[] = {
        {"a point of the previous stage", 1, 0, 9000, 3000, 40 * 32 - 32, 15 * 32 - 64},
        {"the map's origin from the arena", 0, -640, 0, 0, 640, 0},
        {"left of the map", 1, 0, -500, 200, 0, 200},
        {"right of a fixed arena", 0, 0, 900, 100, 608, 100},
        {"a reachable point", 1, 0, 300, 200, 300, 200},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        titleMode = 0;
        paused = 0;
        stageRunning = 1;
        clearState = CLEAR_NONE;
        gameOverState = GAME_OVER_NONE;
        warpState = WARP_NONE;
        mapWidth = 40;
        mapHeight = 15;
        cameraFollow = c.follow;
        scrollX = c.scrollX;
        scrollY = 0.0f;
        windForce = 0.0f;
        hasJumpItem = 0;
        playerCaught = 0;
        playerX = 700.0f;
        playerY = 300.0f;
        playerVelX = playerVelY = 0.0f;
        lastLandX = c.landX;
        lastLandY = c.landY;
        fellIntoHazard = 1;
        int frames = 0;
        while (fellIntoHazard == 1 && frames < 600) {
            UpdatePlayer();
            ScreenFlip();
            frames++;
        }
        EXPECT_EQ(fellIntoHazard, 0) << c.what;
        EXPECT_LT(frames, 120) << c.what;
        EXPECT_NEAR(playerX, c.endX, 8.0f) << c.what;
        EXPECT_NEAR(playerY, c.endY, 8.0f) << c.what;
        EXPECT_EQ(lastLandX, c.landX) << c.what;  // the point itself is left as it was
    }
}

}  // namespace
