// The sea urchin: its stomp and stun, the bounce that follows, its spines and
// its anger, read from its state and the player's.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "stage/sea_urchin.h"
#include "support/enemy_fixture.h"

namespace {

class SeaUrchin : public EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        mapWidth = 20;
        mapHeight = 15;
        bgmEnabled = 0;
        cameraFollow = 1;
        boss2Active = 1;
        boss2State = URCHIN_ASLEEP;
        boss2X = 400.0f;
        boss2Y = 200.0f;
        boss2VelX = boss2VelY = 0.0f;
        boss2Angry = boss2Timer = boss2HitCount = boss2Hurt = boss2HurtTimer = 0;
        boss2Hp = boss2HpMax = boss2HpShown = 300;
        boss2HpRatio = 1.0f;
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = boss2SpineY[k] = boss2SpineVelX[k] = boss2SpineVelY[k] = 0.0f;
        }
    }
    void Awake() {
        boss2State = URCHIN_UP_RIGHT_SIDE;
        cameraFollow = 0;
    }
    void Call(int n = 1) {
        for (int i = 0; i < n; i++) UpdateSeaUrchin();
    }
};

TEST_F(SeaUrchin, WakesWithinItsBoxAndFixesTheCamera) {
    playerX = 400 + 48 + 159.0f;
    playerY = 200 + 48.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_UP_RIGHT_SIDE);
    EXPECT_EQ(cameraFollow, 0);
    SetUp();
    playerX = 400 + 48 + 160.0f;  // strict bound
    playerY = 200 + 48.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_ASLEEP);
}

TEST_F(SeaUrchin, AStompCosts75StunsFor120CallsThenItBounces) {
    Awake();
    playerX = 420.0f;
    playerY = 200 - 44.0f;
    playerVelY = 2.0f;
    Call();
    EXPECT_EQ(boss2Hp, 225);
    EXPECT_FLOAT_EQ(playerVelY, -4.0f);
    EXPECT_EQ(boss2Hurt, 1);
    playerX = playerY = -5000.0f;
    float x = boss2X, y = boss2Y;
    // Ten hits in the stun: counted, but the bounce waits for the stun's end.
    fireballActive[0] = 1;
    fireballX[0] = 450.0f;
    fireballY[0] = 250.0f;
    Call();
    EXPECT_EQ(boss2Hp, 213);
    int calls = 1;
    while (boss2State != URCHIN_BOUNCING && calls < 300) {
        if (boss2Hurt == 1) {  // a hurt sea urchin stands still
            EXPECT_EQ(boss2X, x);
            EXPECT_EQ(boss2Y, y);
        }
        Call();
        calls++;
    }
    EXPECT_EQ(calls, 120);
    EXPECT_EQ(boss2Timer, 480);
    EXPECT_EQ(boss2HitCount, 0);
}

TEST_F(SeaUrchin, JumpingUpIntoItsTopHurtsAndStandingThereDoesNot) {
    Awake();
    playerX = 420.0f;
    playerY = 200 - 44.0f;
    playerVelY = 0.0f;
    Call();
    EXPECT_EQ(Life(), 6);
    playerVelY = -3.0f;
    Call();
    EXPECT_EQ(Life(), 5);
}

TEST_F(SeaUrchin, SpinesHurtWhereverTheyLieEvenWhileItSinks) {
    Awake();
    playerX = 10.0f;  // at world (0, 0), where the spines lie before the first cycle
    playerY = 10.0f;
    Call();
    EXPECT_EQ(Life(), 5);

    SetUp();
    boss2State = URCHIN_HOLDING;  // spines out, then the defeat
    boss2Timer = 100;
    boss2Angry = 1;
    boss2HpRatio = 0.0f;
    Call();
    ASSERT_EQ(boss2State, URCHIN_SINKING);
    playerX = boss2SpineX[2];
    playerY = boss2SpineY[2];
    Call();
    EXPECT_EQ(Life(), 5);
}

TEST_F(SeaUrchin, AngerAtHalfSpeedsTheBounceFromItsNextReversal) {
    boss2State = URCHIN_BOUNCING;
    boss2Timer = 400;
    boss2VelX = boss2VelY = -2.0f;
    boss2X = 200.0f;
    boss2Y = 200.0f;
    boss2HpRatio = 0.5f;
    Call();
    EXPECT_EQ(boss2Angry, 1);
    EXPECT_FLOAT_EQ(boss2VelX, -2.0f);  // no reversal yet
    boss2X = 30.0f;  // past the left edge of the bounce box
    Call();
    EXPECT_FLOAT_EQ(boss2VelX, 4.0f);
}

TEST_F(SeaUrchin, SpinesHoldStillWhilePausedOrUnderTheClearBanner) {
    boss2State = URCHIN_VOLLEY;
    boss2Timer = 100;
    for (int k = 0; k < BOSS2_SPINES; k++) boss2SpineVelX[k] = 7.0f;
    for (int gate : {0, 1}) {
        paused = gate == 0;
        clearState = gate == 1 ? CLEAR_DESCENDING : CLEAR_NONE;
        float spine = boss2SpineX[0];
        Call();
        EXPECT_EQ(boss2SpineX[0], spine) << gate;
        EXPECT_EQ(boss2Timer, 100) << gate;
    }
    paused = 0;
    clearState = CLEAR_NONE;
    Call();
    EXPECT_EQ(boss2Timer, 99);
}

TEST_F(SeaUrchin, ItIsDefeatedOnceTheShownBarIsEmptyAndItHasSunkBelowTheMap) {
    Awake();
    boss2Hp = 0;  // the real hit points alone start nothing
    boss2HpRatio = 0.01f;
    Call(5);
    EXPECT_LE(boss2State, URCHIN_RIGHT_ALONG_BOTTOM);
    boss2HpRatio = 0.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_SINKING);
    int calls = 0;
    while (boss2Active == 1 && calls < 500) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss2Active, -1);
    EXPECT_GT(boss2Y, 15 * 32.0f);
}

}  // namespace
