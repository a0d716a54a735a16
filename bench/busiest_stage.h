// What the play benchmarks share.
#pragma once

#include <unistd.h>

#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/sea_urchin.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

// The stage of the normal difficulty with the most actors: the busiest frame
// the sample data can make.
inline int BusiestStage() {
    int best = 1, bestCount = -1;
    difficulty = DIFFICULTY_NORMAL;
    for (int stage = 1; stage <= 20; stage++) {
        LoadStage(stage);
        int count = enemy1Count + enemy2Count + enemy3Count + enemy4Count + enemy5Count + enemy6Count + enemy7Count +
                    enemy8Count + placedStarCount + heartCount + starBlockCount;
        if (count > bestCount) {
            best = stage;
            bestCount = count;
        }
    }
    return best;
}

// The library started headless in the run folder with every texture and
// sound of the sample data loaded: what a play frame needs. Done once however
// many benchmarks ask, as the game loads its data once (a second load would
// count every picture twice against the budget of all pictures).
inline bool StartGameData() {
    static const bool started = [] {
        if (chdir(TEST_RUN_DIR) != 0) return false;
        if (!platform::test::BeginHeadless("")) return false;
        if (DxLib_Init() == -1) return false;
        platform::DeferClears(true);  // as the game runs
        CreateFonts();
        OpenDataArchive();
        LoadTextures();
        LoadSounds();
        while (GetASyncLoadNum() > 0) ScreenFlip();
        return true;
    }();
    return started;
}

// The screen-wide column window (20 columns) holding the most enemies,
// stars, hearts and star blocks: its first column.
inline int BusiestColumn() {
    std::vector<int> perColumn(mapWidth + 1, 0);
    auto add = [&](int x) {
        int column = x / TILE_SIZE;
        if (column >= 0 && column < mapWidth) perColumn[column]++;
    };
    for (int i = 0; i < enemy1Count; i++) add(enemy1X[i]);
    for (int i = 0; i < enemy2Count; i++) add(enemy2X[i]);
    for (int i = 0; i < enemy3Count; i++) add(enemy3X[i]);
    for (int i = 0; i < enemy4Count; i++) add(enemy4X[i]);
    for (int i = 0; i < enemy5Count; i++) add(enemy5X[i]);
    for (int i = 0; i < enemy6Count; i++) add(static_cast<int>(enemy6X[i]));
    for (int i = 0; i < enemy7Count; i++) add(static_cast<int>(enemy7X[i]));
    for (int i = 0; i < enemy8Count; i++) add(static_cast<int>(enemy8X[i]));
    for (int i = 0; i < placedStarCount; i++) add(placedStarX[i]);
    for (int i = 0; i < heartCount; i++) add(heartX[i]);
    for (int i = 0; i < starBlockCount; i++) add(starBlockX[i]);
    int best = 0, bestCount = -1;
    for (int first = 0; first + 20 <= mapWidth || first == 0; first++) {
        int count = 0;
        for (int c = first; c < first + 20 && c < mapWidth; c++) count += perColumn[c];
        if (count > bestCount) {
            best = first;
            bestCount = count;
        }
        if (first + 20 >= mapWidth) break;
    }
    return best;
}

// The stage loaded and played up to its busiest screen: the player is put in
// the middle of it and the camera given a second to settle there.
inline void EnterBusiestScreen(int stage) {
    difficulty = DIFFICULTY_NORMAL;
    StartStage(stage, stage == DEMO_STAGE);
    stageRunning = 1;  // past the intro banner: everything moves
    playerX = static_cast<float>((BusiestColumn() + 10) * TILE_SIZE);
    playerInvincible = 1;
    playerInvincibleTimer = 1 << 30;  // nothing ends the measured stretch early
    lifePerDifficulty[difficulty] = 100;
    for (int f = 0; f < 60; f++) RunPlayFrame();
}

// A fight frame of each boss's arena with as much in the air as the fight
// can hold: the mole's hammers, the urchin's spines flying, the witch's 20 balls.
inline void WakeTheBoss(int stage) {
    EnterBusiestScreen(stage);
    float x = 0, y = 0;
    if (boss1Active == 1) x = static_cast<float>(boss1X), y = static_cast<float>(boss1Y);
    if (boss2Active == 1) x = boss2X, y = boss2Y;
    if (boss3Active == 1) x = boss3X, y = boss3Y;
    if (boss4Active == 1) x = boss4X, y = boss4Y;
    playerX = x + 48;
    playerY = y;
    for (int f = 0; f < 120; f++) RunPlayFrame();
    playerX = x - 160;  // the witch casts once the player keeps away
    for (int f = 0; f < 120; f++) RunPlayFrame();
    for (int k = 0; k < BOSS1_HAMMERS && boss1Active == 1; k++) {
        boss1ShotActive[k] = 1;
        boss1ShotX[k] = 100.0f + 15 * k;
        boss1ShotY[k] = 100.0f - scrollY;
        boss1ShotVelX[k] = boss1ShotVelY[k] = 0.0f;
    }
    if (boss2Active == 1) {
        boss2State = URCHIN_VOLLEY;  // the volley, spines flying
        boss2Timer = 1 << 20;
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = boss2X + 48;
            boss2SpineY[k] = boss2Y + 48;
            boss2SpineVelX[k] = boss2SpineVelY[k] = 0.0f;
        }
    }
    for (int k = 0; k < BOSS4_BALLS && boss4Active == 1; k++) {
        boss4ShotActive[k] = 1;
        boss4ShotX[k] = 40.0f + 28 * k - scrollX;
        boss4ShotY[k] = 240.0f - scrollY;
        boss4ShotVelX[k] = boss4ShotVelY[k] = 0.0f;
    }
}

// Hammers fall out of the mole's arena within a second; every slot freed is
// thrown again across the screen, so all thirty fly through the measured frames.
inline void KeepMoleHammersFlying() {
    if (boss1Active != 1) return;
    for (int k = 0; k < BOSS1_HAMMERS; k++) {
        if (boss1ShotActive[k] == 1) continue;
        boss1ShotActive[k] = 1;
        boss1ShotX[k] = 100.0f + 15 * k;
        boss1ShotY[k] = 300.0f - scrollY;
        boss1ShotVelX[k] = k % 2 == 0 ? 1.5f : -1.5f;
        boss1ShotVelY[k] = -6.0f - 0.1f * k;
    }
}
