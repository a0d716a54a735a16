#include "support/enemy_fixture.h"

#include <cstring>

#include "common/play_state.h"
#include "platform/internal.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

void EnemyWorld::SetUp() {
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    std::memset(tileMap, 0, sizeof tileMap);
    mapWidth = 40;
    mapHeight = 20;
    scrollX = scrollY = 0.0f;
    titleMode = 0;
    paused = 0;
    stageRunning = 1;
    clearState = CLEAR_NONE;
    gameOverState = GAME_OVER_NONE;
    warpState = WARP_NONE;
    seEnabled = 0;
    difficulty = DIFFICULTY_NORMAL;
    lifePerDifficulty[DIFFICULTY_NORMAL] = 6;
    playerX = playerY = -5000.0f;
    playerVelX = playerVelY = 0.0f;
    playerFacing = 0;
    playerInvincible = playerInvincibleTimer = 0;
    playerSlowed = playerCaught = escapePressCount = 0;
    hasFirePower = hasJumpItem = 0;
    barrierActive = barrierHits = barrierCooldown = 0;
    maxFireballs = 6;
    for (int j = 0; j < FIREBALL_SLOTS; j++) fireballActive[j] = 0;
    blueStarCount = 0;
    routeMarkerCount = 0;
    enemy1Count = enemy2Count = enemy3Count = enemy4Count = enemy5Count = 0;
    enemy6Count = enemy7Count = enemy8Count = 0;
}

int EnemyWorld::Life() { return lifePerDifficulty[difficulty]; }

void EnemyWorld::Ground(int row, int firstColumn, int lastColumn) {
    for (int c = firstColumn; c <= lastColumn; c++) tileMap[c][row][0] = 24;
}
