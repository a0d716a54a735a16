// The boar: its hops and charges, the stun of a stomp, the second phase at
// half strength and the floor that is tested on screen but set in the world.
#include <gtest/gtest.h>

#include <vector>

#include "common/play_state.h"
#include "stage/boar.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

class Boar : public EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        mapWidth = 20;
        mapHeight = 15;
        bgmEnabled = 0;
        boss3Active = 1;
        boss3State = BOAR_ASLEEP;
        boss3X = 300.0f;
        boss3Y = 384.0f;
        boss3VelX = boss3VelY = 0.0f;
        boss3Hurt = boss3HurtTimer = 0;
        boss3Hp = boss3HpMax = boss3HpShown = 900;
        boss3HpRatio = 1.0f;
    }
    void Call(int n = 1) {
        for (int i = 0; i < n; i++) UpdateBoar();
    }
};

TEST_F(Boar, WakesIntoThreeHopsThenChargesLeftAndRight) {
    playerX = 300 + 48 + 150.0f;
    playerY = 384.0f;
    Call();
    EXPECT_EQ(boss3State, BOAR_FIRST_HOP);
    EXPECT_EQ(cameraFollow, 0);
    playerX = playerY = -5000.0f;
    int hops = 1, calls = 0;
    int previous = boss3State;
    while (boss3State != BOAR_CHARGE_LEFT && calls < 500) {
        Call();
        calls++;
        if (boss3State != previous && (boss3State == BOAR_SECOND_HOP || boss3State == BOAR_THIRD_HOP)) hops++;
        previous = boss3State;
    }
    EXPECT_EQ(hops, 3);
    EXPECT_EQ(boss3State, BOAR_CHARGE_LEFT);
    while (boss3State == BOAR_CHARGE_LEFT && calls < 1000) {
        Call();
        calls++;
        EXPECT_NEAR(boss3Y, 384.0f, 0.06f);  // it charges on its floor
    }
    EXPECT_EQ(boss3State, BOAR_CHARGE_RIGHT);
    EXPECT_LE(boss3X + scrollX, 8.0f);
    EXPECT_FLOAT_EQ(boss3VelX, 8.0f);
}

TEST_F(Boar, AStompMidHopHangsItInTheAirWhileItsSpeedGrows) {
    boss3State = BOAR_SECOND_HOP;
    boss3Y = 300.0f;
    boss3VelY = -2.0f;
    playerX = 320.0f;
    playerY = 300 - 110.0f;
    playerVelY = 1.0f;
    Call();
    EXPECT_EQ(boss3Hp, 750);
    EXPECT_EQ(boss3Hurt, 1);
    EXPECT_FLOAT_EQ(playerVelY, -4.0f);
    playerX = playerY = -5000.0f;
    float y = boss3Y;
    float speed = boss3VelY;
    for (int call = 2; call <= 119; call++) Call();
    EXPECT_EQ(boss3Y, y);
    EXPECT_NEAR(boss3VelY, speed + 118 * 0.8f, 1e-3f);
    // A second stomp needs the stun over: nothing while it is hurt.
    playerX = 320.0f;
    playerY = y - 110.0f;
    playerVelY = 1.0f;
    Call();  // the stun ends in this call; the boar drops by the whole speed
    EXPECT_EQ(boss3Hp, 750);
    EXPECT_GT(boss3Y, y + 90.0f);
}

TEST_F(Boar, FireballsHurtItAlsoWhileStunned) {
    boss3State = BOAR_CHARGE_LEFT;
    boss3Hurt = 1;
    boss3HurtTimer = 60;
    fireballActive[0] = fireballActive[1] = 1;
    fireballX[0] = fireballX[1] = 350.0f;
    fireballY[0] = fireballY[1] = 380.0f;
    Call();
    EXPECT_EQ(boss3Hp, 850);
    // Asleep, fireballs vanish in it for nothing.
    SetUp();
    fireballActive[0] = 1;
    fireballX[0] = 350.0f;
    fireballY[0] = 380.0f;
    Call();
    EXPECT_EQ(fireballActive[0], 0);
    EXPECT_EQ(boss3Hp, 900);
}

TEST_F(Boar, HalfStrengthMidChargeMovesOnceMoreThenStopsAndHops) {
    boss3State = BOAR_CHARGE_LEFT;
    boss3VelX = -8.0f;
    boss3VelY = -0.05f;  // standing exactly on the floor line
    boss3HpRatio = 0.5f;
    Call();
    EXPECT_EQ(boss3State, BOAR_SECOND_PHASE);
    EXPECT_FLOAT_EQ(boss3X, 292.0f);
    Call();
    EXPECT_EQ(boss3State, BOAR_FIRST_FAST_HOP);
    EXPECT_FLOAT_EQ(boss3VelX, 0.0f);
    EXPECT_FLOAT_EQ(boss3X, 292.0f);
    EXPECT_LT(boss3Y, 384.0f);  // the first of five hops
}

TEST_F(Boar, ItsSecondPhaseHopsFiveTimesThenChargesAtSixteen) {
    boss3State = BOAR_SECOND_PHASE;
    boss3HpRatio = 0.4f;
    playerX = playerY = -5000.0f;
    std::vector<int> states;
    int calls = 0;
    for (int previous = boss3State; boss3State != BOAR_FAST_CHARGE_LEFT && calls < 1000; previous = boss3State) {
        EXPECT_FLOAT_EQ(boss3X, 300.0f);  // the hops are on the spot
        Call();
        calls++;
        if (boss3State != previous) states.push_back(boss3State);
    }
    EXPECT_EQ(states, (std::vector<int>{9, 11, 13, 15, 17, 18}));
    // The last landing starts the charge in its own call: 300, 284, ... until
    // the screen's left edge is passed at -4, where it turns in that call.
    EXPECT_FLOAT_EQ(boss3X, 284.0f);
    EXPECT_FLOAT_EQ(boss3VelX, -16.0f);
    while (boss3State == BOAR_FAST_CHARGE_LEFT && calls < 2000) {
        Call();
        calls++;
        EXPECT_NEAR(boss3Y, 384.0f, 0.06f);
    }
    EXPECT_EQ(boss3State, BOAR_FAST_CHARGE_RIGHT);
    EXPECT_FLOAT_EQ(boss3X, -4.0f + 16.0f);
    // Right at 16 from 12 until screen x 448 is reached at 460; that call
    // still moves it right, and it goes left from the next.
    while (boss3State == BOAR_FAST_CHARGE_RIGHT && calls < 3000) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss3State, BOAR_FAST_CHARGE_LEFT);
    EXPECT_FLOAT_EQ(boss3X, 460.0f + 16.0f);
}

TEST_F(Boar, ItsPhasesFollowTheShownBarNotItsRealHitPoints) {
    boss3State = BOAR_CHARGE_LEFT;
    boss3Hp = 0;
    boss3HpRatio = 0.6f;
    Call(3);
    EXPECT_LE(boss3State, BOAR_CHARGE_RIGHT);
    boss3HpRatio = 0.5f;
    Call();
    EXPECT_GE(boss3State, BOAR_SECOND_PHASE);
    EXPECT_LT(boss3State, BOAR_SINKING);
    boss3HpRatio = 0.0f;
    Call();
    EXPECT_EQ(boss3State, BOAR_SINKING);
    int calls = 0;
    while (boss3Active == 1 && calls < 500) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss3Active, -1);  // sunk below screen y 600
    EXPECT_GT(boss3Y + scrollY, 600.0f);
}

TEST_F(Boar, TheFloorIsTestedOnScreenButPutBackInTheWorld) {
    scrollY = -100.0f;
    boss3State = BOAR_CHARGE_LEFT;
    boss3Y = 490.0f;  // screen 390: below the floor line
    Call();
    EXPECT_FLOAT_EQ(boss3Y, 384.0f + 0.0f);
    boss3Y = 450.0f;  // screen 350: above it, left alone
    Call();
    EXPECT_GT(boss3Y, 450.0f);
}

}  // namespace
