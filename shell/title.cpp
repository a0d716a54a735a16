#include "shell/title.h"

#include <cwchar>

#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "shell/fade.h"
#include "shell/frame_timing.h"
#include "shell/hud.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/title_menus.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/lifts.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "stage/tiles.h"

const wchar_t* stageNames[STAGE_COUNT] = {};

// "1-1 出発の始まり": the code text and the title of the stage table's row.
static wchar_t stageNameTexts[STAGE_COUNT][64];

static void NameStages() {
    for (int i = 0; i < STAGE_COUNT; i++) {
        const StageDefinition& row = stageDefinitions[i + 1];
        std::swprintf(stageNameTexts[i], 64, L"%ls %ls", row.codeText, row.title);
        stageNames[i] = stageNameTexts[i];
    }
}

static int8_t lifeForPlay[3];
static uint8_t starsForPlay[3];

// The menus call this again after loading or erasing a save. Without that second copy, leaving the
// title would put the older values back over the new ones.
void KeepLifeAndStarsForPlay() {
    for (int d = 0; d < 3; d++) {
        lifeForPlay[d] = lifePerDifficulty[d];
        starsForPlay[d] = starsPerDifficulty[d];
    }
}

static void RestoreLifeAndStarsForPlay() {
    for (int d = 0; d < 3; d++) {
        lifePerDifficulty[d] = lifeForPlay[d];
        starsPerDifficulty[d] = starsForPlay[d];
    }
}

void EnterTitle() {
    menuCursor = 0;
    menuScreen = MENU_TITLE;
    for (int i = 0; i < BGM_COUNT; i++) StopSoundMem(bgmHandles[i]);
    NameStages();
    if (bgmEnabled == 1) PlaySoundMem(bgmHandles[BGM_TITLE], DX_PLAYTYPE_LOOP, TRUE);
    if (seEnabled == 1) StopSoundMem(soundHandles[SOUND_WIND]);
    titleMode = 1;
    KeepLifeAndStarsForPlay();
}

// Returns false in three cases: a menu has left the title, the demo's clear sequence has run out,
// or ProcessMessage reports that the window is closing.
bool RunTitleFrame() {
    // The frame in which a menu started play has been shown: this one ends
    // the title frames before drawing anything.
    if (menuScreen < 0) return false;

    ClearDrawScreen();
    UpdateFpsCounter();
    DrawBackgroundAndWind();
    UpdateCamera();
    DrawGoalFlagAndTestGoal(false);
    if (stageHasBoss == 1) UpdateBosses();
    DrawBackgroundTiles();
    UpdatePlayer();
    DrawMapTiles();
    UpdateSwitchCountdowns();
    UpdateEnemies();
    TestBossDefeats(false);
    UpdatePickupsAndFireballs();
    UpdateLifts();
    // Tile collision is left out during a pipe warp and after a fall into a hazard, so tiles do
    // not hold the player back then.
    if (warpState == WARP_NONE && fellIntoHazard == 0) CollidePlayerWithTiles();
    UpdateMenusOrHud();

    if (clearState == CLEAR_DESCENDING) {
        // Each frame keeps 97.5% of the speed, so over 60 frames this factor alone brings it down
        // to about 22%.
        playerVelX *= 0.975f;
        clearOffset += 8;
        // The 60th frame of a demo clear is not shown: the demo restarts.
        if (clearOffset >= 0) {
            clearOffset = 0;
            clearState = CLEAR_HOLDING;
            return false;
        }
    }

    // Earlier drawing may have left a blend mode set; the frame rate text must not inherit it.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    StepBlinkTimer();
    if (fpsShown == 1) DrawFrameRate();
    ScreenFlip();
    WaitForNextFrame();
    return ProcessMessage() == 0;
}

void RunTitleScreen() {
    EnterTitle();
    if (ProcessMessage() == 0) {
        while (menuScreen >= 0) {
            StartStage(DEMO_STAGE, true);
            FadeScreen(FADE_IN);
            if (ProcessMessage() == 0) {
                while (RunTitleFrame()) {}
            }
            FadeScreen(FADE_OUT);
            if (ProcessMessage() != 0) break;
        }
    }
    titleMode = 0;
    StopSoundMem(bgmHandles[BGM_TITLE]);
    if (menuScreen < 0) RestoreLifeAndStarsForPlay();
}
