/*
 * Keeps a self-playing demo stage running behind the title menus until a menu starts play or the
 * window closes. RunTitleScreen enters the title once, then loads the demo, fades it in, repeats
 * RunTitleFrame until that returns false, and fades out. The shared menuScreen controls the loops:
 * once it is negative, the frame loop and the loop around it both end. Life and stars are copied
 * aside on entry and written back on leaving for play, so the demo can change them freely.
 */
#include "shell/title.h"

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

static const wchar_t* const STAGE_NAME_TEXTS[STAGE_COUNT] = {
    L"1-1 出発の始まり",
    L"1-2 リフトでゴー！！",
    L"1-3 毒沼に気をつけろ！！",
    L"1-4 ハンマー投げてくる奴に気をつけろ！！",
    L"1-5(ボス) 巨大モグラとの戦い",
    L"2-1 さあっ 海だ 泳ごう！！",
    L"2-2 時間で消えるブロック",
    L"2-3 ファイヤーボールでさかなくんをガンガン倒せ！！",
    L"2-4 動く床に注意しよう！！",
    L"2-5(ボス) 巨大ウニとの戦い",
    L"3-1 強風に注意せよ！！",
    L"3-2 金メッキの塔",
    L"3-3 雲の上",
    L"3-4 ゆうれいに当たらないようにゴールしよう！！",
    L"3-5(ボス) 巨大イノシシとの戦い",
    L"4-1 マグマに気をつけろ！！",
    L"4-2 難関アスレチック",
    L"4-3 さてクイズだ！！魚が何匹いるのか数えよう！！",
    L"4-4 低重力！！ 宇宙ステージ",
    L"4-5(ボス) 超巨人魔女との戦い",
};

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
    // Every track is stopped first, so the title music is the only one playing, whichever place
    // the title was entered from.
    for (int i = 0; i < BGM_COUNT; i++) StopSoundMem(bgmHandles[i]);
    for (int i = 0; i < STAGE_COUNT; i++) stageNames[i] = STAGE_NAME_TEXTS[i];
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
            // Done on each pass, since the previous run of the demo may have left a boss, a
            // gimmick or a pause behind.
            paused = 0;
            boss1Active = boss2Active = boss3Active = boss4Active = 0;
            stageHasBoss = 0;
            stageGimmick = GIMMICK_NONE;
            LoadStage(DEMO_STAGE);
            ResetPlayState(true);
            FadeScreen(FADE_IN);
            if (ProcessMessage() == 0) {
                // The body is empty because RunTitleFrame does the whole frame, including the flip
                // and the wait.
                while (RunTitleFrame()) {
                }
            }
            FadeScreen(FADE_OUT);
            if (ProcessMessage() != 0) break;
        }
    }
    titleMode = 0;
    StopSoundMem(bgmHandles[BGM_TITLE]);
    // After a closed window menuScreen is still 0 or more and no play follows, so nothing is
    // restored.
    if (menuScreen < 0) RestoreLifeAndStarsForPlay();
}
