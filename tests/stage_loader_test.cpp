// The stage loader: what each code of the three layers spawns, and the
// capacities of the tables.
#include <gtest/gtest.h>

#include <iterator>

#include "shell/startup.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/player.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "stage/witch.h"
#include "support/map_fixture.h"

namespace {

void LoadFixture(const FixtureMap& map, int stage = 1, int chosenDifficulty = 0) {
    UseFixtureArchive("loader", {{"map/map111.fmf", map.Bytes()},
                                 {"map/map211.fmf", map.Bytes()},
                                 {"map/map311.fmf", map.Bytes()},
                                 {"map/map245.fmf", map.Bytes()},
                                 {"map/demomap.fmf", map.Bytes()}});
    difficulty = chosenDifficulty;
    LoadStage(stage);
}

TEST(StageLoader, PlacesThePlayerTheGoalAndTheWitch) {
    FixtureMap map(160, 15);
    map.Set(1, 10, 12, 31);
    map.Set(1, 150, 12, 21);
    map.Set(1, 15, 11, 12);
    LoadFixture(map);
    EXPECT_EQ(playerX, 320.0f);
    EXPECT_EQ(playerY, 352.0f);
    EXPECT_EQ(scrollX, -16.0f);
    EXPECT_EQ(scrollY, -112.0f);
    EXPECT_EQ(goalPresent, 1);
    EXPECT_EQ(goalX, 4800);
    EXPECT_EQ(goalY, 96);
    EXPECT_EQ(boss4X, 480.0f);
    EXPECT_EQ(boss4Y, 352.0f);
    for (int i = 0; i < BOSS4_BALLS; i++) {
        EXPECT_EQ(boss4ShotX[i], 480.0f);
        EXPECT_EQ(boss4ShotY[i], 96.0f);
        EXPECT_EQ(boss4ShotActive[i], 0);
    }
    EXPECT_EQ(boss4State, WITCH_ASLEEP);
    EXPECT_EQ(boss4Active, 1);
    EXPECT_EQ(stageHasBoss, 1);
    EXPECT_STREQ(stageCodeText, L"1-1");
    EXPECT_EQ(backgroundIndex, 1);
}

TEST(StageLoader, SpawnsEveryObjectAndMarkerCode) {
    FixtureMap map(40, 15);
    // Layer 0: star blocks of each kind in a row.
    for (int code = 106; code <= 111; code++) map.Set(0, code - 106, 0, static_cast<uint8_t>(code));
    // Layer 1: one of each object.
    const int objects[] = {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 19, 20, 22, 23, 24};
    // Object i lands in column i + 2 of row 5, which gives the positions expected below: code 1 at
    // x 2 * 32 = 64, code 8 in column 9, the lifts 17 to 20 in columns 10 to 13 and the heart in
    // column 16.
    for (int i = 0; i < 15; i++) map.Set(1, i + 2, 5, static_cast<uint8_t>(objects[i]));
    // Layer 2: route markers in reading order and two exits with the same number.
    const int markers[] = {1, 2, 3, 4, 64, 65, 66, 67, 68, 69, 72};
    for (int i = 0; i < 11; i++) map.Set(2, i, 8, static_cast<uint8_t>(markers[i]));
    // The exit's slot is the code less 24, so 26 fills slot 2 and 31 fills slot 7. The loader
    // reaches cell (7, 9) after (3, 2), and the second 26 overwrites the first.
    map.Set(2, 3, 2, 26);
    map.Set(2, 7, 9, 26);
    map.Set(2, 1, 9, 31);
    LoadFixture(map);

    ASSERT_EQ(starBlockCount, 6);
    const int states[] = {1, 1, 1, 3, 3, 3}, bursts[] = {6, 20, 40, 6, 20, 40};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(starBlockX[i], i * 32);
        EXPECT_EQ(starBlockState[i], states[i]);
        EXPECT_EQ(starBlockBurst[i], bursts[i]);
    }
    const int* counts[] = {&enemy1Count, &enemy2Count, &enemy3Count, &enemy4Count,
                           &enemy5Count, &enemy6Count, &enemy7Count, &enemy8Count};
    for (const int* count : counts) EXPECT_EQ(*count, 1);
    EXPECT_EQ(enemy1X[0], 64);
    EXPECT_EQ(enemy1Y[0], 160);
    EXPECT_EQ(enemy1Speed[0], 2);
    EXPECT_EQ(enemy1Direction[0], DIR_RIGHT);
    EXPECT_EQ(enemy2State[0], 1);
    EXPECT_EQ(enemy2HammerX[0][29], 96.0f);
    EXPECT_EQ(enemy3VelX[0], 2);
    // The piece arrays take the piece first and the enemy second, the reverse of the hammer and
    // shot arrays.
    EXPECT_EQ(enemy3PieceX[3][0], 128.0f + 16.0f);
    EXPECT_EQ(enemy3PieceVelY[2][0], -2.5f);
    EXPECT_EQ(enemy4State[0], 1);
    EXPECT_EQ(enemy7Column[0], 8);
    EXPECT_EQ(enemy7Row[0], 5);
    EXPECT_EQ(enemy7HomeY[0], 160.0f);
    EXPECT_EQ(enemy8ShotX[0][4], 9 * 32 + 32.0f);
    EXPECT_EQ(enemy8ShotY[0][4], 160 + 32.0f);

    ASSERT_EQ(liftCount, 4);
    const int kinds[] = {1, 2, 1, 2}, directions[] = {DIR_LEFT, DIR_LEFT, DIR_UP, DIR_UP};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(liftKind[i], kinds[i]);
        EXPECT_EQ(liftDirection[i], directions[i]);
        EXPECT_EQ(liftInitX[i], (10 + i) * 32);
        EXPECT_EQ(liftRidden[i], -1);
        EXPECT_EQ(liftState[i], 0);
    }
    EXPECT_EQ(placedStarCount, 1);
    EXPECT_EQ(placedStarX[0], 14 * 32 + 8);
    EXPECT_EQ(timedStarY[0], 160 + 8);
    EXPECT_EQ(heartX[0], 16 * 32);

    ASSERT_EQ(routeMarkerCount, 11);
    // Codes 1 to 4 are stored less 1, codes 64 to 69 less 44, and 72 becomes 26.
    const int stored[] = {0, 1, 2, 3, 20, 21, 22, 23, 24, 25, 26};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(routeMarkerCode[i], stored[i]);
        EXPECT_EQ(routeMarkerX[i], i * 32);
    }
    EXPECT_EQ(pipeExitX[2], 7 * 32);  // the later cell wins
    EXPECT_EQ(pipeExitY[2], 9 * 32);
    EXPECT_EQ(pipeExitX[7], 32);
}

TEST(StageLoader, BossHitPointsAndFireballsFollowTheDifficulty) {
    const int expected[3][4] = {{150, 300, 900, 2000}, {300, 600, 1800, 5000}, {450, 900, 2700, 8750}};
    for (int d = 0; d < 3; d++) {
        FixtureMap map(20, 15);
        for (int boss = 0; boss < 4; boss++) map.Set(1, 2 + boss * 4, 10, static_cast<uint8_t>(9 + boss));
        // Set before the load, so that the last check of the loop shows that loading a stage
        // clears fireballs in flight.
        fireballActive[3] = 1;
        LoadFixture(map, 1, d);
        const int hp[] = {boss1Hp, boss2Hp, boss3Hp, boss4Hp};
        const int shown[] = {boss1HpShown, boss2HpShown, boss3HpShown, boss4HpShown};
        const float ratio[] = {boss1HpRatio, boss2HpRatio, boss3HpRatio, boss4HpRatio};
        for (int boss = 0; boss < 4; boss++) {
            EXPECT_EQ(hp[boss], expected[d][boss]);
            EXPECT_EQ(shown[boss], expected[d][boss]);
            EXPECT_EQ(ratio[boss], 1.0f);
        }
        EXPECT_EQ(maxFireballs, d == 0 ? 8 : 6);
        EXPECT_EQ(fireballActive[3], 0);
    }
}

TEST(StageLoader, ClearsWhatTheLastStageLeftRunning) {
    // A countdown, the goal and the tables of the stage played before.
    switchAActive = switchBActive = switchCActive = 1;
    switchATimer = switchBTimer = switchCTimer = 300;
    goalPresent = 1;
    enemy1Count = liftCount = starBlockCount = heartCount = routeMarkerCount = 3;
    LoadFixture(FixtureMap(20, 15));
    const int left[] = {switchAActive, switchBActive, switchCActive, switchATimer,   switchBTimer, switchCTimer,
                        goalPresent,   enemy1Count,   liftCount,     starBlockCount, heartCount,   routeMarkerCount};
    for (size_t i = 0; i < std::size(left); i++) EXPECT_EQ(left[i], 0) << i;
}

TEST(StageLoader, KeepsTheFirstRecordsWhenAMapOverfillsATable) {
    FixtureMap map(100, 50);  // 5000 cells
    // Each loop places one record more than its table is expected to keep. In layer 1 the enemies
    // fill rows 1 to 41 and the lifts sit in row 45, so neither overwrites the other.
    for (int i = 0; i < 65; i++) map.Set(0, i, 0, 106);
    for (int i = 0; i < 4097; i++) map.Set(1, i % 100, 1 + i / 100, 3);
    for (int i = 0; i < 65; i++) map.Set(1, i, 45, 17);
    for (int i = 0; i < 1025; i++) map.Set(2, i % 100, i / 100, 64);
    LoadFixture(map);
    EXPECT_EQ(starBlockCount, MAX_STAR_BLOCKS);
    EXPECT_EQ(starBlockX[63], 63 * 32);
    EXPECT_EQ(enemy3Count, MAX_ENEMIES_PER_KIND);
    // The last record kept is the 4096th cell in reading order, column 95 at x 3040. A loader that
    // overwrote old records once full would show column 96 here or lose an earlier one.
    EXPECT_EQ(enemy3X[4095], (4095 % 100) * 32);
    EXPECT_EQ(liftCount, MAX_LIFTS);
    EXPECT_EQ(routeMarkerCount, MAX_ROUTE_MARKERS);
    EXPECT_EQ(routeMarkerX[1023], (1023 % 100) * 32);
}

TEST(StageLoader, TheDemoKeepsTheMusicWorldAndAStageOutOfRangeIsRefused) {
    FixtureMap map(20, 15);
    // Stage 20 is in the fourth world, which is 3 when counted from 0. The demo loaded next has to
    // leave that number as it is.
    LoadFixture(map, 20, 1);
    EXPECT_EQ(stageBgmWorld, 3);
    LoadStage(DEMO_STAGE);
    EXPECT_EQ(stageBgmWorld, 3);
    EXPECT_STREQ(stageTitleText, L"デモ");
    EXPECT_EQ(areaBackgroundIndex, 1);
    // EXPECT_EXIT runs the call in a child process, so the exit does not end this test. 21 and 0
    // are the nearest values outside stages 1 to 20.
    EXPECT_EXIT(LoadStage(21), testing::ExitedWithCode(255), "ステージの読み込みに失敗しました。");
    EXPECT_EXIT(LoadStage(0), testing::ExitedWithCode(255), "ステージの読み込みに失敗しました。");
}

}  // namespace
