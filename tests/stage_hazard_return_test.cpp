// The return after a hazard always ends, also when the last landing point
// lies where the player cannot be: left over from another stage, outside a
// fixed boss arena, or off the map.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/play_globals.h"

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
        ResetPlayGlobals();
        mapHeight = 15;
        cameraFollow = c.follow;
        scrollX = c.scrollX;
        playerX = 700.0f;
        playerY = 300.0f;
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

// Losing a life at the bottom of the signed byte must not wrap it round into
// a full life.
TEST(HazardReturn, ALifeLostAtTheLowestLifeStaysThere) {
    for (int code : {13, 17, 20}) {  // poison, magma, spikes
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ResetPlayGlobals();
        tileMap[10][10][0] = static_cast<uint8_t>(code);
        lifePerDifficulty[difficulty] = -128;
        playerX = 320.0f;
        playerY = 320.0f - 62.0f;
        playerVelY = 2.0f;
        CollidePlayerWithTiles();
        EXPECT_EQ(playerInvincible, 1) << code;
        EXPECT_EQ(lifePerDifficulty[difficulty], -128) << code;
    }
}

}  // namespace
