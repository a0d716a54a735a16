// The shell walker: walking its floor, the stomp, the kick and the pushes of
// its shell, the wall hits and blows that break it, and the blue star it leaves.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/shell_walker.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

class ShellWalker : public EnemyWorld {
protected:
    int Add(int x, int y, int state = 0, int velX = 2) {
        int i = enemy3Count++;
        enemy3X[i] = x;
        enemy3Y[i] = y;
        enemy3VelX[i] = velX;
        enemy3State[i] = state;
        enemy3Alive[i] = 1;
        enemy3HitCount[i] = enemy3Frame[i] = enemy3AnimTimer[i] = 0;
        const float pieceVelX[4] = {-5.0f, 5.0f, -3.5f, 3.5f};
        const float pieceVelY[4] = {-4.0f, -4.0f, -2.5f, -2.5f};
        for (int p = 0; p < 4; p++) {
            enemy3PieceVelX[p][i] = pieceVelX[p];
            enemy3PieceVelY[p][i] = pieceVelY[p];
        }
        return i;
    }
};

TEST_F(ShellWalker, WalksItsFloorTurnsAtWallsAndFallsOffLedges) {
    Ground(10, 0, 14);
    tileMap[8][9][0] = 24;  // a wall on the floor
    int i = Add(64, 288);
    for (int f = 0; f < 100; f++) UpdateShellWalkers();
    EXPECT_EQ(enemy3Y[i], 288);    // held by the floor
    EXPECT_EQ(enemy3VelX[i], -2);  // turned at the wall
    for (int f = 0; f < 200; f++) UpdateShellWalkers();
    EXPECT_GT(enemy3Y[i], 288);  // walked off the left end and falls

    // Up to 4 pixels into the floor, it is put back on top of it.
    int sunk = Add(320, 291, 4, 0);
    UpdateShellWalkers();
    EXPECT_EQ(enemy3Y[sunk], 288);
}

TEST_F(ShellWalker, ACeilingDropsASlidingShellFasterThanTheRest) {
    // Its head 20 pixels into the cell at (10, 5): put under it, then one fall.
    struct Case {
        int state, velX, yAfter;
    } cases[] = {{0, 2, 5 * 32 + 28 + 2}, {4, 0, 5 * 32 + 28 + 2}, {5, 4, 5 * 32 + 28 + 5}};
    for (const Case& c : cases) {
        SetUp();
        tileMap[10][5][0] = 24;
        int i = Add(320, 5 * 32 + 20, c.state, c.velX);
        UpdateShellWalkers();
        EXPECT_EQ(enemy3Y[i], c.yAfter) << c.state;
    }
}

TEST_F(ShellWalker, ItsFourPiecesFlyApartAndFall) {
    int i = Add(320, 200, 4, 0);  // a shell at rest, struck: it breaks where it falls to
    enemy3HitCount[i] = 255;
    // The frame of the break draws them where they start, then moves them:
    // after ten moves each has fallen back by 0.3 x (0 + 1 + ... + 9).
    for (int f = 0; f < 10; f++) UpdateShellWalkers();
    ASSERT_EQ(enemy3State[i], 6);
    const float startX[4] = {320, 336, 320, 336}, startY[4] = {202, 202, 218, 218};
    const float velX[4] = {-5.0f, 5.0f, -3.5f, 3.5f}, velY[4] = {-4.0f, -4.0f, -2.5f, -2.5f};
    for (int p = 0; p < 4; p++) {
        EXPECT_NEAR(enemy3PieceX[p][i], startX[p] + 10 * velX[p], 1e-3f) << p;
        EXPECT_NEAR(enemy3PieceY[p][i], startY[p] + 10 * velY[p] + 0.3f * 45, 1e-3f) << p;
        EXPECT_NEAR(enemy3PieceVelY[p][i], velY[p] + 0.3f * 10, 1e-3f) << p;
    }
}

TEST_F(ShellWalker, TwelveWallHitsBreakASlidingShellIntoAStar) {
    Ground(10, 0, 14);
    tileMap[2][9][0] = tileMap[8][9][0] = 24;  // walls five cells apart
    int i = Add(160, 288, 5, 4);
    int frames = 0;
    while (enemy3State[i] != 6 && frames < 2000) {
        UpdateShellWalkers();
        frames++;
    }
    EXPECT_EQ(enemy3State[i], 6);
    EXPECT_EQ(enemy3HitCount[i], 12);
    ASSERT_EQ(blueStarCount, 1);
    EXPECT_EQ(blueStarActive[0], 1);
    EXPECT_EQ(blueStarLife[0], 360);
    EXPECT_FLOAT_EQ(blueStarVelY[0], -0.95f);
    EXPECT_FLOAT_EQ(blueStarX[0], static_cast<float>(enemy3X[i]));
    // The pieces fall out of the map and the walker is gone for good.
    for (int f = 0; f < 300 && enemy3Alive[i] == 1; f++) UpdateShellWalkers();
    EXPECT_EQ(enemy3Alive[i], -1);
}

TEST_F(ShellWalker, AStompMakesAShellAndAKickSendsItAwayFromThePlayer) {
    Ground(10, 0, 30);
    int i = Add(320, 288);
    playerX = 320.0f;
    playerY = 288.0f - 50.0f;
    playerVelY = 2.0f;
    UpdateShellWalkers();
    EXPECT_EQ(enemy3State[i], 4);
    EXPECT_FLOAT_EQ(playerVelY, -6.0f);
    EXPECT_EQ(Life(), 6);

    struct Case {
        int facing;
        float push;
    } cases[] = {{0, -3.0f}, {1, -5.0f}};
    for (const Case& c : cases) {
        SetUp();
        Ground(10, 0, 30);
        int s = Add(320, 288, 4, 0);
        playerX = 300.0f;  // 20 to its left
        playerY = 288.0f - 40.0f;
        playerVelY = 1.0f;
        playerFacing = c.facing;
        playerVelX = 0.0f;
        UpdateShellWalkers();
        EXPECT_EQ(enemy3State[s], 5);
        EXPECT_EQ(enemy3VelX[s], 4);
        EXPECT_FLOAT_EQ(playerVelY, -3.0f);
        EXPECT_FLOAT_EQ(playerVelX, c.push) << c.facing;
    }
}

TEST_F(ShellWalker, ASideTouchOfAWalkerHurtsAndAShellNever) {
    Ground(10, 0, 30);
    Add(320, 288);
    playerX = 300.0f;
    playerY = 288.0f - 32.0f;
    UpdateShellWalkers();
    EXPECT_EQ(Life(), 5);
    SetUp();
    Ground(10, 0, 30);
    Add(320, 288, 4, 0);
    playerX = 345.0f;
    playerY = 288.0f - 32.0f;
    playerVelY = 0.0f;
    UpdateShellWalkers();
    EXPECT_EQ(Life(), 6);
}

TEST_F(ShellWalker, AShellBreaksWhatItMeetsExactly32PixelsApart) {
    Ground(10, 0, 30);
    // Closing at 6 pixels a frame from 38: the walker's move makes it 32.
    int shell = Add(282, 288, 5, 4);
    int walker = Add(320, 288, 0, -2);
    UpdateShellWalkers();
    UpdateShellWalkers();
    EXPECT_EQ(enemy3State[walker], 6);
    EXPECT_EQ(enemy3State[shell], 5);

    // From 36 to 30 the distance never passes through 32: both turn.
    SetUp();
    Ground(10, 0, 30);
    shell = Add(284, 288, 5, 4);
    walker = Add(320, 288, 0, -2);
    UpdateShellWalkers();
    EXPECT_NE(enemy3State[walker], 6);
    EXPECT_EQ(enemy3VelX[shell], -4);
    EXPECT_EQ(enemy3VelX[walker], 2);

    // Two sliding shells meeting exactly: two blue stars.
    SetUp();
    Ground(10, 0, 30);
    int left = Add(280, 288, 5, 4);
    int right = Add(320, 288, 5, -4);
    UpdateShellWalkers();
    UpdateShellWalkers();
    EXPECT_EQ(enemy3State[left], 6);
    EXPECT_EQ(enemy3State[right], 6);
    EXPECT_EQ(blueStarCount, 2);
}

TEST_F(ShellWalker, FireballsVanishInItAndAFullStarTableTakesNoMore) {
    Ground(10, 0, 30);
    int i = Add(320, 288);
    fireballActive[0] = 1;
    fireballX[0] = 330.0f;
    fireballY[0] = 290.0f;
    UpdateShellWalkers();
    EXPECT_EQ(fireballActive[0], 0);
    EXPECT_EQ(enemy3State[i], 0);

    blueStarCount = MAX_BLUE_STARS;
    enemy3HitCount[i] = 255;
    UpdateShellWalkers();
    EXPECT_EQ(enemy3State[i], 6);
    EXPECT_EQ(blueStarCount, MAX_BLUE_STARS);
}

TEST_F(ShellWalker, AWalkerOffTheMapsLeftOrTopEdgeMeetsNothing) {
    // Cells outside the map count as empty: it walks and falls on.
    int i = Add(-200, -200, 0, -2);
    for (int f = 0; f < 50; f++) UpdateShellWalkers();
    EXPECT_EQ(enemy3X[i], -300);
    EXPECT_EQ(enemy3Y[i], -100);
}

}  // namespace
