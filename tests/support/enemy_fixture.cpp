#include "support/enemy_fixture.h"

#include "support/play_globals.h"

#include "common/play_state.h"
#include "platform/internal.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/shell_walker.h"
#include "stage/stage_table.h"

void EnemyWorld::SetUp() {
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    ResetPlayGlobals();
    playerX = playerY = -5000.0f;  // far from every enemy until a test places him
    maxFireballs = 6;
    for (int j = 0; j < FIREBALL_SLOTS; j++) fireballActive[j] = 0;
    blueStarCount = 0;
    routeMarkerCount = 0;
    // Only the counts are zeroed here, so a test that adds an enemy fills in the entry's fields
    // itself.
    enemy1Count = enemy2Count = enemy3Count = enemy4Count = enemy5Count = 0;
    enemy6Count = enemy7Count = enemy8Count = 0;
}

int EnemyWorld::Life() { return lifePerDifficulty[difficulty]; }

void EnemyWorld::Ground(int row, int firstColumn, int lastColumn) {
    for (int c = firstColumn; c <= lastColumn; c++) tileMap[c][row][0] = 24;
}
