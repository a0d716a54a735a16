// The camera: convergence on the player, the look-ahead and the clamps.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/stage_loop.h"
#include "stage/camera.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/shell_globals.h"

namespace {

class Camera : public testing::Test {
protected:
    void SetUp() override {
        ResetShellGlobals();
        mapWidth = 200;
        mapHeight = 50;
    }
};

TEST_F(Camera, ConvergesOnAStandingPlayer) {
    playerX = 1000.0f;
    playerY = 800.0f;
    scrollX = -500.0f;
    scrollY = -300.0f;
    float gapX = (304.0f - playerX) - scrollX;
    UpdateCamera();
    EXPECT_NEAR((304.0f - playerX) - scrollX, gapX * 0.905f, 0.01f);
    for (int i = 0; i < 400; i++) UpdateCamera();
    EXPECT_NEAR(scrollX, 304.0f - playerX, 0.01f);
    EXPECT_NEAR(scrollY, 240.0f - playerY, 0.01f);
}

TEST_F(Camera, AStepClosesNinePointFivePercentOfTheGapWithTheLookAhead) {
    // Player at (1000, 800) with the camera on him: only the look-ahead of 8
    // frames across and 6 frames down makes a gap.
    struct Case {
        float velX, velY;
        float expectX, expectY;
    } cases[] = {
        {0.0f, 0.0f, -696.0f, -560.0f},
        {5.0f, 0.0f, -699.8f, -560.0f},   // 40 * 0.095
        {0.0f, 10.0f, -696.0f, -565.7f},  // 60 * 0.095
        {-2.5f, -4.0f, -694.1f, -557.72f},
    };
    for (const Case& c : cases) {
        playerX = 1000.0f;
        playerY = 800.0f;
        scrollX = -696.0f;
        scrollY = -560.0f;
        playerVelX = c.velX;
        playerVelY = c.velY;
        UpdateCamera();
        EXPECT_NEAR(scrollX, c.expectX, 0.001f) << c.velX << " " << c.velY;
        EXPECT_NEAR(scrollY, c.expectY, 0.001f) << c.velX << " " << c.velY;
    }
    // Off target, the vertical gap shrinks by the same factor as the horizontal.
    playerVelX = playerVelY = 0.0f;
    scrollX = -496.0f;
    scrollY = -360.0f;
    UpdateCamera();
    EXPECT_NEAR(scrollX, -496.0f - 200.0f * 0.095f, 0.001f);
    EXPECT_NEAR(scrollY, -360.0f - 200.0f * 0.095f, 0.001f);
}

TEST_F(Camera, SettlesWithThePlayerSlightlyAheadOfCentreAtTopSpeed) {
    playerX = 1000.0f;
    playerY = 800.0f;
    scrollX = 304.0f - playerX;
    scrollY = 240.0f - playerY;
    playerVelX = 5.5f;
    // The frame moves the camera first, then the player.
    for (int i = 0; i < 600; i++) {
        UpdateCamera();
        playerX += playerVelX;
    }
    EXPECT_NEAR(playerX + scrollX, 304.0f + 5.5f * (1.0f / 0.095f - 8.0f), 0.5f);
}

TEST_F(Camera, HoldsStillWhilePausedOrInAnArenaButStillClamps) {
    playerX = 1000.0f;
    playerY = 400.0f;
    for (int mode = 0; mode < 2; mode++) {
        paused = mode == 0;
        cameraFollow = mode == 0 ? 1 : 0;
        scrollX = -300.0f;
        scrollY = 50.0f;  // above the map's top: clamped even now
        UpdateCamera();
        EXPECT_EQ(scrollX, -300.0f);
        EXPECT_EQ(scrollY, 0.0f);
    }
}

TEST_F(Camera, ClampsToTheMapAndShowsASmallMapAgainstTheRightEdge) {
    struct Case {
        int width, height;
        float startX, startY, expectX, expectY;
    } cases[] = {
        {200, 50, 100.0f, 100.0f, 0.0f, 0.0f},              // left and top edges
        {200, 50, -9000.0f, -9000.0f, -5760.0f, -1120.0f},  // right and bottom edges
        {20, 15, -50.0f, -50.0f, 0.0f, 0.0f},               // exactly one screen
        {10, 10, 0.0f, 0.0f, 320.0f, 160.0f},               // smaller: the lower bound wins
    };
    paused = 1;
    for (const Case& c : cases) {
        mapWidth = c.width;
        mapHeight = c.height;
        scrollX = c.startX;
        scrollY = c.startY;
        UpdateCamera();
        EXPECT_EQ(scrollX, c.expectX) << c.width;
        EXPECT_EQ(scrollY, c.expectY) << c.height;
    }
}

}  // namespace
