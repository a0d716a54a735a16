// What the play benchmarks share.
#pragma once

#include <unistd.h>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "stage/assets.h"

#include "shell/save_file.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/pickups.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"

// The stage of the normal difficulty with the most actors: the busiest frame
// the sample data can make.
inline int BusiestStage() {
    int best = 1, bestCount = -1;
    difficulty = DIFFICULTY_NORMAL;
    for (int stage = 1; stage <= 20; stage++) {
        LoadStage(stage);
        int count = enemy1Count + enemy2Count + enemy3Count + enemy4Count + enemy5Count + enemy6Count +
                    enemy7Count + enemy8Count + placedStarCount + heartCount + starBlockCount;
        if (count > bestCount) {
            best = stage;
            bestCount = count;
        }
    }
    return best;
}

// The library started headless in the run folder with every texture and
// sound of the sample data loaded: what a play frame needs.
inline bool StartGameData() {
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
}
