// The slowing flyer, the jumper and the big flyer with its volleys.
#include <gtest/gtest.h>

#include <cmath>

#include "common/play_state.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

// Places enemies straight into the global arrays, calls one kind's update function once per frame
// and checks movement, timers and what the player loses. The helpers take the next slot, raise
// that kind's count and return the slot's index for the test to use. They reset the slot's fields
// because global arrays keep what earlier tests left in them. Tests with several cases call SetUp
// again between them.
class Flyers : public EnemyWorld {
protected:
    int AddJumper(float x, float y) {
        int i = enemy7Count++;
        enemy7X[i] = x;
        enemy7Y[i] = enemy7HomeY[i] = y;
        enemy7VelX[i] = enemy7VelY[i] = 0.0f;
        enemy7State[i] = enemy7WaitTimer[i] = 0;
        enemy7Alive[i] = 1;
        return i;
    }
    int AddBigFlyer(float x, float y) {
        int i = enemy8Count++;
        enemy8X[i] = x;
        enemy8Y[i] = y;
        enemy8Phase[i] = 0.0f;
        enemy8FireTimer[i] = enemy8Frame[i] = enemy8AnimTimer[i] = 0;
        enemy8Alive[i] = 1;
        for (int k = 0; k < ENEMY8_SHOTS; k++) {
            enemy8ShotActive[i][k] = enemy8ShotFrame[i][k] = enemy8ShotAnimTimer[i][k] = 0;
            enemy8ShotVelX[i][k] = enemy8ShotVelY[i][k] = 0.0f;
        }
        return i;
    }
};

TEST_F(Flyers, TheSlowingFlyerStripsEvenAnInvinciblePlayerOnce) {
    enemy6Count = 1;
    enemy6X[0] = 320.0f;
    enemy6Y[0] = 320.0f;
    enemy6Phase[0] = enemy6VelX[0] = 0.0f;
    enemy6Alive[0] = 1;
    playerX = 330.0f;
    playerY = 300.0f;
    playerInvincible = 1;
    hasFirePower = hasJumpItem = 1;
    seEnabled = 1;
    UpdateSlowingFlyers();
    EXPECT_EQ(playerSlowed, 1);
    EXPECT_EQ(hasFirePower, 0);
    EXPECT_EQ(hasJumpItem, 0);
    EXPECT_EQ(Life(), 6);                  // no life, no invincibility of its own
    EXPECT_FLOAT_EQ(enemy6VelX[0], 0.0f);  // sin 0 in its first frame

    hasFirePower = 1;  // slowed already: a second touch takes nothing
    UpdateSlowingFlyers();
    EXPECT_EQ(hasFirePower, 1);

    barrierActive = 1;
    barrierHits = 3;
    barrierCooldown = 0;
    UpdateSlowingFlyers();
    EXPECT_EQ(barrierHits, 2);
}

// The jumper climbs until the player is far enough below it. At 300 below home that holds from the
// start, so it goes down at once; 100 and 102 give the same 16 frames because it moves several px
// at a time.
TEST_F(Flyers, TheJumperRisesTowardAHeightAboveThePlayer) {
    struct Case {
        float playerBelowHome;
        int risingFrames;
    } cases[] = {{100.0f, 16}, {102.0f, 16}, {300.0f, 0}};
    for (const Case& c : cases) {
        SetUp();
        int i = AddJumper(320.0f, 320.0f);
        playerX = 0.0f;
        playerY = 320.0f + c.playerBelowHome;
        int rising = 0;
        float lowest = 320.0f;
        // State 2 is the wait after landing; the limit of 60 frames keeps a jumper that does not
        // land from hanging the test.
        for (int f = 0; f < 60 && enemy7State[i] != 2; f++) {
            UpdateJumpers();
            if (enemy7VelY[i] < 0) rising++;
            lowest = std::max(lowest, enemy7Y[i]);
        }
        EXPECT_EQ(rising, c.risingFrames) << c.playerBelowHome;
        EXPECT_EQ(enemy7State[i], 2);
        EXPECT_FLOAT_EQ(enemy7Y[i], 320.0f);
        if (c.risingFrames == 0) {
            EXPECT_FLOAT_EQ(lowest, 326.0f);  // dipped 6 below home, then put back
        }
        int waited = 0;
        while (enemy7State[i] == 2 && waited < 100) {
            UpdateJumpers();
            waited++;
        }
        EXPECT_EQ(waited, 39) << c.playerBelowHome;  // 40 counting the landing frame
    }
}

TEST_F(Flyers, ACeilingTwoCellsAboveHomeTurnsTheJumperFourPixelsIntoIt) {
    tileMap[10][5][0] = 24;  // its bottom edge at y 192
    int i = AddJumper(320.0f, 7 * 32.0f);
    playerX = 0.0f;
    playerY = 7 * 32.0f;  // level with home: the height test never turns it
    float highest = enemy7Y[i];
    for (int f = 0; f < 30 && enemy7State[i] != 2; f++) {
        UpdateJumpers();
        highest = std::min(highest, enemy7Y[i]);
    }
    EXPECT_FLOAT_EQ(highest, 192.0f - 4.0f);
    EXPECT_EQ(enemy7State[i], 2);  // fell back home
}

TEST_F(Flyers, AHiddenJumperStillHurtsAndOneAboveTheMapMeetsNothing) {
    int i = AddJumper(320.0f, 320.0f);
    enemy7State[i] = 2;
    enemy7WaitTimer[i] = 30;
    playerX = 320.0f;
    playerY = 300.0f;
    UpdateJumpers();
    EXPECT_EQ(Life(), 5);

    SetUp();
    i = AddJumper(-100.0f, -100.0f);  // cells outside the map are empty
    playerX = 1000.0f;
    playerY = -200.0f;  // not far enough below to turn it
    for (int f = 0; f < 5; f++) UpdateJumpers();
    EXPECT_FLOAT_EQ(enemy7Y[i], -130.0f);
}

TEST_F(Flyers, AVolleyAimedStraightDownStopsAtTheFloorAndComesAgain) {
    Ground(15, 0, 39);
    int i = AddBigFlyer(320.0f, 100.0f);
    enemy8Phase[i] = 0.0f;
    // Keep the body still: only the shots are under test.
    auto frame = [&] {
        // The shots start 32 right of and 32 below the body's position, at (352, 132). Setting the
        // body back before each update keeps that point, and so the aim, unchanged when the volley
        // leaves.
        enemy8Phase[i] = 0.0f;
        enemy8X[i] = 320.0f;
        enemy8Y[i] = 100.0f;
        UpdateBigFlyers();
    };
    playerX = 352.0f;
    playerY = 232.0f;  // 100 straight below the shot origin
    playerInvincible = 1;
    for (int f = 0; f < 239; f++) frame();
    EXPECT_EQ(enemy8ShotActive[i][0], 0);
    frame();
    for (int k = 0; k < ENEMY8_SHOTS; k++) {
        ASSERT_EQ(enemy8ShotActive[i][k], 1);
        EXPECT_NEAR(enemy8ShotVelX[i][k], 0.0f, 1e-5f);
        EXPECT_NEAR(enemy8ShotVelY[i][k], 3.0f + 0.2f * k, 1e-5f);
    }
    int lastFreed = -1;
    for (int f = 1; f < 400; f++) {
        int active = 0;
        frame();
        for (int k = 0; k < ENEMY8_SHOTS; k++) active += enemy8ShotActive[i][k];
        // The 240 frames to the next volley count from the frame in which the last shot ends, not
        // from the previous volley, so that frame is recorded once.
        if (active == 0 && lastFreed < 0) lastFreed = f;
        if (lastFreed >= 0 && enemy8ShotActive[i][0] == 1) {
            EXPECT_EQ(f - lastFreed, 240);
            return;
        }
    }
    FAIL() << "no second volley";
}

TEST_F(Flyers, AShotThatLeavesTheMapEndsTheVolleys) {
    int i = AddBigFlyer(320.0f, 100.0f);
    playerX = -2000.0f;
    playerY = 100.0f;
    playerInvincible = 1;
    for (int f = 0; f < 2000; f++) {
        enemy8X[i] = 320.0f;
        enemy8Y[i] = 100.0f;
        UpdateBigFlyers();
    }
    // The volley leaves in frame 240 and slot 0 flies at 3 px a frame, so the remaining 1760
    // frames carry it about 5280 px. It is not freed outside the map, and the timer runs on past
    // 240.
    EXPECT_EQ(enemy8ShotActive[i][0], 1);  // still flying, far outside
    EXPECT_LT(enemy8ShotX[i][0], -32.0f * 40);
    EXPECT_GT(enemy8FireTimer[i], 240);
}

TEST_F(Flyers, TheBigFlyerHurtsEvenInFramesThatDoNotRun) {
    AddBigFlyer(320.0f, 320.0f);
    clearState = CLEAR_DESCENDING;
    playerX = 340.0f;
    playerY = 330.0f;
    UpdateBigFlyers();
    EXPECT_EQ(Life(), 5);
    // Kinds 6 and 7 do nothing then.
    SetUp();
    clearState = CLEAR_DESCENDING;
    // The jumper stands exactly on the player, so an unchanged life comes from the stopped update
    // and not from a miss.
    AddJumper(340.0f, 330.0f);
    playerX = 340.0f;
    playerY = 330.0f;
    UpdateJumpers();
    EXPECT_EQ(Life(), 6);
}

}  // namespace
