#include "shell/stage_loop.h"

#include "core/movement.h"
#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "shell/fade.h"
#include "shell/frame_timing.h"
#include "shell/hud.h"
#include "shell/intro_pause.h"
#include "shell/pipe_warp.h"
#include "shell/save_file.h"
#include "shell/staff_roll.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/invincibility.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "stage/tiles.h"

void ResetPlayState(bool demo) {
    ResetSceneForStage(demo);
    ResetStageAfterLoad(demo);
    ResetIntroBanner();
    ResetClearAndGameOver();
}

void StartStage(int stage, bool demo) {
    paused = 0;
    boss1Active = boss2Active = boss3Active = boss4Active = 0;
    stageHasBoss = 0;
    stageGimmick = GIMMICK_NONE;
    LoadStage(stage);
    ResetPlayState(demo);
}

// Callers test for CLEAR_NONE first, since a second call would put clearOffset back to -480, one
// screen height, and repeat the sound. A silent clear leaves the music playing.
void StartStageClear(bool withSound) {
    clearState = CLEAR_DESCENDING;
    clearOffset = -480;
    if (!withSound) return;
    PlaySoundEffect(SOUND_STAGE_CLEAR);
    if (bgmEnabled == 1) {
        // Covers the boss track and those before it, so it need not know which one is playing.
        for (int i = 0; i <= BGM_BOSS; i++) StopSoundMem(bgmHandles[i]);
    }
}

static bool QuitRequested() { return CheckHitKey(KEY_INPUT_ESCAPE) == 1 || ProcessMessage() != 0; }

void DrawGoalFlagAndTestGoal(bool withSound) {
    if (goalPresent != 1) return;
    DrawGraph(static_cast<int>(goalX + scrollX), static_cast<int>(goalY + scrollY), textureHandles[TEX_GOAL_FLAG],
              TRUE);
    if (clearState == CLEAR_NONE && InGoalBox(playerX, playerY, goalX, goalY)) {
        StartStageClear(withSound);
    }
}

void TestBossDefeats(bool withSound) {
    const int* activeFlags[] = {&boss1Active, &boss2Active, &boss3Active, &boss4Active};
    for (const int* active : activeFlags) {
        // Starting a clear changes clearState, so two bosses at -1 in the same frame start only
        // one.
        if (*active == -1 && clearState == CLEAR_NONE) StartStageClear(withSound);
    }
}

PlayFrameResult RunPlayFrame() {
    // Outside a held clear, quitting takes two steps: RunStage fades out and returns STAGE_AGAIN,
    // and its next call tests Escape and the window again before returning STAGE_EXIT.
    if (QuitRequested()) return PLAY_LEAVE;

    ClearDrawScreen();
    UpdateFpsCounter();
    DrawBackgroundAndWind();
    UpdateCamera();
    DrawGoalFlagAndTestGoal(true);
    if (stageHasBoss == 1) UpdateBosses();
    DrawBackgroundTiles();
    UpdatePlayer();
    UpdatePickupsAndFireballs();
    DrawMapTiles();
    UpdateSwitchCountdowns();
    UpdateEnemies();
    TestBossDefeats(true);
    UpdateLifts();
    if (warpState == WARP_NONE && fellIntoHazard == 0) CollidePlayerWithTiles();
    UpdateMenusOrHud();

    // Read before the test of paused, so the pause screen appears or goes in the very frame of the
    // press.
    HandlePauseKey();
    if (paused == 1 && stageRunning == 1) {
        if (gameOverState == GAME_OVER_NONE && RunPauseScreen() == PLAY_TO_TITLE) return PLAY_TO_TITLE;
    } else if (stageRunning == 0) {
        RunIntroBanner();
    }
    if (clearState != CLEAR_NONE && RunClearBanner() == PLAY_LEAVE) return PLAY_LEAVE;
    if (gameOverState >= 1 && RunGameOverSequence() == PLAY_TO_TITLE) return PLAY_TO_TITLE;

    // Undoes any blend mode left by the drawing above, so the frame rate is drawn opaque.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    StepBlinkTimer();
    if (fpsShown == 1) DrawFrameRate();
    ScreenFlip();
    // Waits for the flip because the warp runs its own fades and moves the player, which would
    // split one frame between two places.
    if (pipeWarpRequest == 1) WarpThroughPipe();
    WaitForNextFrame();
    return PLAY_CONTINUE;
}

StageResult RunStage() {
    if (CheckHitKey(KEY_INPUT_ESCAPE) == 1) return STAGE_EXIT;
    if (ProcessMessage() != 0) return STAGE_EXIT;

    if (seEnabled == 1) StopSoundMem(soundHandles[SOUND_WIND]);
    StartStage(static_cast<signed char>(currentStage[difficulty]), false);
    if (bgmEnabled == 1 && stageBgmWorld >= 0 && stageBgmWorld <= 3) {
        PlaySoundMem(bgmHandles[stageBgmWorld], DX_PLAYTYPE_LOOP, TRUE);
    }
    FadeScreen(FADE_IN);

    PlayFrameResult frame;
    do {
        frame = RunPlayFrame();
    } while (frame == PLAY_CONTINUE);
    // Leaving for the title has already faded out and reloaded the save.
    if (frame == PLAY_TO_TITLE) return STAGE_TITLE;

    FadeScreen(FADE_OUT);
    if (clearState == CLEAR_HOLDING) return FinishClearedStage();
    return STAGE_AGAIN;
}
