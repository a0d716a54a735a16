// The lifts: waiting for the first ride, carrying the player along the turn
// markers, resting at them, and going home while the player flies back from
// a hazard.
#include <gtest/gtest.h>

#include <climits>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/lifts.h"
#include "stage/pipes.h"
#include "stage/player.h"

namespace {

class Lifts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        liftCount = 0;
        routeMarkerCount = 0;
        paused = 0;
        gameOverState = GAME_OVER_NONE;
        fellIntoHazard = 0;
        scrollX = scrollY = 0.0f;
        playerX = playerY = -1000.0f;
        playerVelY = 0.0f;
    }
    // A lift as the stage loader spawns it.
    int AddLift(int kind, int direction, int x, int y) {
        int i = liftCount++;
        liftKind[i] = kind;
        liftDirection[i] = direction;
        liftX[i] = liftInitX[i] = x;
        liftY[i] = liftInitY[i] = y;
        liftVelX[i] = liftVelY[i] = 0;
        liftState[i] = 0;
        liftRidden[i] = -1;
        liftWaitTimer[i] = 0;
        liftActive[i] = 1;
        return i;
    }
    void AddTurnMarker(int x, int y, int storedCode) {
        int m = routeMarkerCount++;
        routeMarkerX[m] = x;
        routeMarkerY[m] = y;
        routeMarkerCode[m] = storedCode;
    }
    // The player falling onto the lift's top edge.
    void StandOn(int i, float dx = 10.0f) {
        playerX = liftX[i] + dx;
        playerY = liftY[i] - 60.0f;
        playerVelY = 1.0f;
        playerAirborne = 1;
    }
};

TEST_F(Lifts, ANeverRiddenLiftStaysAtItsSpawnCell) {
    int i = AddLift(1, DIR_LEFT, 320, 320);
    for (int f = 0; f < 300; f++) UpdateLifts();
    EXPECT_EQ(liftX[i], 320);
    EXPECT_EQ(liftY[i], 320);
}

TEST_F(Lifts, TheFirstRideSetsItOffInItsDirectionAndCarriesThePlayer) {
    struct Case {
        int kind, direction, dx, dy;
        float standY;
    } cases[] = {{1, DIR_LEFT, -2, 0, -64.0f},
                 {2, DIR_LEFT, -2, 0, -64.0f},
                 {1, DIR_UP, 0, -2, -66.0f},
                 {2, DIR_UP, 0, -2, -66.0f}};
    for (const Case& c : cases) {
        SetUp();
        int i = AddLift(c.kind, c.direction, 320, 320);
        StandOn(i);
        UpdateLifts();
        EXPECT_EQ(playerAirborne, 0);
        EXPECT_FLOAT_EQ(playerVelY, 0.6f);
        EXPECT_FLOAT_EQ(playerY, 320.0f + c.standY);
        EXPECT_EQ(liftX[i], 320 + c.dx);
        EXPECT_EQ(liftY[i], 320 + c.dy);
        float x = playerX;
        UpdateLifts();  // carried: still on the edge, moved with the lift's velocity
        EXPECT_FLOAT_EQ(playerX, x + c.dx);
        EXPECT_EQ(liftX[i], 320 + 2 * c.dx);
    }
}

TEST_F(Lifts, TheRideWindowCatchesOnlyAFallingPlayerAboveTheTop) {
    struct Case {
        float dx, feetBelowTop, velY;
        bool lands;
    } cases[] = {
        {-30.0f, 0.0f, 1.0f, false},
        {-24.0f, 0.0f, 1.0f, true},
        {88.0f, 0.0f, 1.0f, true},
        {89.0f, 0.0f, 1.0f, false},
        {0.0f, -4.0f, 1.0f, true},
        {0.0f, -5.0f, 1.0f, false},
        {0.0f, 12.0f, 1.0f, true},
        {0.0f, 13.0f, 1.0f, false},
        {0.0f, 0.0f, 0.04f, false},
        // 0.05f is a hair above 0.05: the fall test is made in double precision.
        {0.0f, 0.0f, 0.05f, true},
        {0.0f, 0.0f, -3.0f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        int i = AddLift(1, DIR_LEFT, 320, 320);
        playerX = 320 + c.dx;
        playerY = 320 - 64 + c.feetBelowTop;
        playerVelY = c.velY;
        playerAirborne = 1;
        UpdateLifts();
        EXPECT_EQ(playerAirborne == 0, c.lands) << c.dx << " " << c.feetBelowTop << " " << c.velY;
        EXPECT_EQ(liftRidden[i] == 1, c.lands);
    }
    SetUp();
    AddLift(1, DIR_LEFT, 320, 320);
    StandOn(0);
    paused = 1;  // no ride while paused
    UpdateLifts();
    EXPECT_EQ(playerAirborne, 1);
}

TEST_F(Lifts, ATurnMarkerRestsItNinetyFramesThenSendsItBack) {
    int i = AddLift(1, DIR_LEFT, 320, 320);
    AddTurnMarker(300, 320, 1);  // ten moves away: turn right
    AddTurnMarker(310, 320, 8);  // a speed marker on the way changes nothing
    StandOn(i);
    int arrival = -1;
    std::vector<int> xs;
    for (int f = 0; f < 120; f++) {
        UpdateLifts();
        xs.push_back(liftX[i]);
        if (arrival < 0 && liftX[i] == 300) arrival = f;
    }
    ASSERT_EQ(arrival, 9);
    for (int f = arrival; f < arrival + 90; f++) EXPECT_EQ(xs[f], 300) << f;
    EXPECT_EQ(xs[arrival + 90], 302);
    EXPECT_EQ(liftDirection[i], DIR_RIGHT);

    paused = 1;  // paused: the lift holds still and the rider stays put
    int x = liftX[i];
    UpdateLifts();
    EXPECT_EQ(liftX[i], x);
}

TEST_F(Lifts, AHazardReturnSendsEveryLiftHomeAndItGoesOnInItsLastDirection) {
    int i = AddLift(1, DIR_LEFT, 320, 320);
    int j = AddLift(2, DIR_UP, 640, 320);
    AddTurnMarker(310, 320, 1);
    StandOn(i);
    for (int f = 0; f < 100; f++) UpdateLifts();  // past the turn: now moving right
    ASSERT_EQ(liftDirection[i], DIR_RIGHT);
    ASSERT_NE(liftX[i], 320);
    playerX = playerY = -1000.0f;
    fellIntoHazard = 1;
    UpdateLifts();
    EXPECT_EQ(liftX[i], 320);
    EXPECT_EQ(liftY[j], 320);
    EXPECT_EQ(liftRidden[i], -1);
    fellIntoHazard = 0;
    for (int f = 0; f < 10; f++) UpdateLifts();
    EXPECT_EQ(liftX[i], 320);  // waits until ridden again
    StandOn(i);
    UpdateLifts();
    EXPECT_EQ(liftX[i], 322);
}

TEST_F(Lifts, WhereTwoRideWindowsOverlapTheLaterSlotPlacesThePlayer) {
    AddLift(1, DIR_LEFT, 320, 320);
    AddLift(1, DIR_UP, 330, 324);
    playerX = 340.0f;
    playerY = 320.0f - 60.0f;
    playerVelY = 1.0f;
    UpdateLifts();
    EXPECT_FLOAT_EQ(playerY, 324.0f - 66.0f);
    EXPECT_EQ(liftRidden[0], 1);
    EXPECT_EQ(liftRidden[1], 1);
}

TEST_F(Lifts, ALiftFarBeyondEveryMapStopsInsteadOfOverflowing) {
    int far = AddLift(1, DIR_LEFT, INT_MIN + 1, 320);
    int near = AddLift(1, DIR_LEFT, -40000, 320);  // off the map, nowhere near the limit
    for (int i : {far, near}) {
        liftRidden[i] = 1;
        liftState[i] = 1;  // moving
    }
    for (int f = 0; f < 3; f++) UpdateLifts();
    EXPECT_EQ(liftX[far], INT_MIN + 1);
    EXPECT_LT(liftX[near], -40000);
}

}  // namespace
