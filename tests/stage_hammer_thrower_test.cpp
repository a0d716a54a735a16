// The hammer thrower: when it throws, how the hammer flies, and how a stomp
// or a fireball ends it.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

class HammerThrower : public EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        enemy2Count = 1;
        enemy2X[0] = 320;
        enemy2Y[0] = 320;
        enemy2State[0] = 1;
        enemy2ThrowTimer[0] = enemy2DeathTimer[0] = 0;
        for (int m = 0; m < HAMMERS_PER_THROWER; m++) enemy2HammerActive[0][m] = 0;
        playerInvincible = 1;  // the hammers must not end the tests early
    }
    int Flying() {
        int n = 0;
        for (int m = 0; m < HAMMERS_PER_THROWER; m++) n += enemy2HammerActive[0][m];
        return n;
    }
};

TEST_F(HammerThrower, ThrowsEvery76RunningFramesWhileThePlayerIsNear) {
    playerX = 320 + 250.0f;  // exactly 250 away still counts as near
    playerY = 320.0f;
    std::vector<int> throws;
    for (int frame = 1; frame <= 76 * 3; frame++) {
        int before = Flying();
        UpdateHammerThrowers();
        if (Flying() > before) throws.push_back(frame);
        if (frame == 100) {  // a paused frame counts nothing
            paused = 1;
            UpdateHammerThrowers();
            paused = 0;
        }
    }
    EXPECT_EQ(throws, (std::vector<int>{76, 152, 228}));

    SetUp();
    playerX = 320 + 100.0f;
    playerY = 320.0f;
    for (int frame = 1; frame <= 75; frame++) {
        if (frame == 50) playerY = 320 + 251.0f;  // one frame too far restarts the count
        UpdateHammerThrowers();
        playerY = 320.0f;
    }
    EXPECT_EQ(Flying(), 0);
    EXPECT_EQ(enemy2ThrowTimer[0], 25);
}

TEST_F(HammerThrower, AimsAnArcAtThePlayer) {
    playerX = 320 + 90.0f;
    playerY = 320.0f;
    enemy2ThrowTimer[0] = 75;
    UpdateHammerThrowers();
    ASSERT_EQ(enemy2HammerActive[0][0], 1);
    // Thrown (3, -11.772), then one flight step in the same frame.
    EXPECT_FLOAT_EQ(enemy2HammerVelX[0][0], 3.0f);
    EXPECT_NEAR(enemy2HammerVelY[0][0], -11.772f + 0.3924f, 1e-4f);
    EXPECT_FLOAT_EQ(enemy2HammerX[0][0], 323.0f);
}

TEST_F(HammerThrower, TheFirstHammerFreedStopsThePassForThatFrame) {
    mapHeight = 12;  // the map ends at y 384
    for (int m : {0, 1}) {
        enemy2HammerActive[0][m] = 1;
        enemy2HammerX[0][m] = 100.0f;
        enemy2HammerY[0][m] = 383.0f + m * -100.0f;
        enemy2HammerVelX[0][m] = 1.0f;
        enemy2HammerVelY[0][m] = 2.0f;
    }
    UpdateHammerThrowers();
    EXPECT_EQ(enemy2HammerActive[0][0], 0);
    EXPECT_FLOAT_EQ(enemy2HammerY[0][1], 283.0f);  // stood still this frame
    UpdateHammerThrowers();
    EXPECT_GT(enemy2HammerY[0][1], 283.0f);
}

TEST_F(HammerThrower, AStompSquashesItEvenFromAnInvinciblePlayer) {
    struct Case {
        float velY;
        int state, life;
        float velYAfter;
    } cases[] = {
        {1.0f, 2, 6, -3.5f},   // stomped: bounce
        {0.45f, 1, 6, 0.45f},  // between 0.4 and 0.5: neither stomp nor hurt
        {0.3f, 1, 5, 0.3f},    // a touch from the side hurts
    };
    for (const Case& c : cases) {
        SetUp();
        playerInvincible = c.velY > 0.5f ? 1 : 0;
        playerX = 330.0f;
        playerY = 320.0f - 50.0f;
        playerVelY = c.velY;
        UpdateHammerThrowers();
        EXPECT_EQ(enemy2State[0], c.state) << c.velY;
        EXPECT_EQ(Life(), c.life) << c.velY;
        EXPECT_FLOAT_EQ(playerVelY, c.velYAfter) << c.velY;
    }
}

TEST_F(HammerThrower, AKillEndsItAfterItsDeathPoseAndGroundsItsHammers) {
    enemy2HammerActive[0][0] = 1;
    enemy2HammerX[0][0] = 200.0f;
    enemy2HammerY[0][0] = 200.0f;
    enemy2HammerVelX[0][0] = enemy2HammerVelY[0][0] = 1.0f;
    fireballActive[0] = fireballActive[1] = 1;
    fireballX[0] = fireballX[1] = 330.0f;
    fireballY[0] = 330.0f;
    fireballY[1] = 310.0f;
    UpdateHammerThrowers();
    EXPECT_EQ(enemy2State[0], 3);  // burnt; both fireballs used up
    EXPECT_EQ(fireballActive[0] + fireballActive[1], 0);
    float hammerY = enemy2HammerY[0][0];
    int frames = 1;
    while (enemy2State[0] != 0 && frames < 200) {
        UpdateHammerThrowers();
        frames++;
    }
    EXPECT_EQ(frames, 91);
    EXPECT_EQ(enemy2HammerY[0][0], hammerY);  // the hammer stopped where it was
}

}  // namespace
