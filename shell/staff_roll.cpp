/*
 * Records a cleared stage and, from stage 20 on, rolls the credits. FinishClearedStage either
 * moves the progress on itself or hands over to RunStaffRoll, whose three ways out each call
 * FinishStaffRoll once. Both paths raise reachedStage in memory first and then turn to the save
 * file: normal play stores the new value, a replay loads the old one back over it.
 */
#include "shell/staff_roll.h"

#include <cwchar>

#include "platform/platform.h"
#include "shell/frame_timing.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "shell/title_menus.h"
#include "stage/assets.h"

float creditScrollY = 480.0f;

const wchar_t* const creditLines[CREDIT_LINE_COUNT] = {
    L"【スタッフクレジット】",
    L"プログラム：ぺこらぼ",
    L"ゲームデザイン：ぺこらぼ",
    L"音楽：自作のサンプル音源",
    L"効果音：自作のサンプル効果音",
    L"【使用ソフトウェア】",
    L"【プログラム開発ソフト】",
    L"GCC・CMake",
    L"SDL2 ほか（改造版の互換レイヤー）",
    L"【画像作成】",
    L"自作の描画ツール",
    L"【マップエディタ】",
    L"テキストマップ変換ツール Ver.1.0",
    L"楽しんでいただけましたか？",
    L"遊んでくださった皆さん、ありがとうございました！",
    L"                          by【ぺこらぼ】",
};

StageResult FinishClearedStage() {
    int d = difficulty;
    if (currentStage[d] >= 20) {
        RunStaffRoll();
        return STAGE_TITLE;
    }
    // The current stage follows the reached one, so the next RunStage loads the new stage:
    // clearing stage 5 with 5 reached makes both 6. The store has to come after this.
    reachedStage[d] = static_cast<uint8_t>(reachedStage[d] + 1);
    currentStage[d] = static_cast<int8_t>(reachedStage[d]);
    if (replayMode == 0) {
        AccessSaveFile(SAVE_STORE);
        return STAGE_AGAIN;
    }
    // A replay keeps nothing: progress, life and stars come back from the file.
    AccessSaveFile(SAVE_LOAD);
    return STAGE_TITLE;
}

static void DrawCredits() {
    unsigned int white = GetColor(255, 255, 255);
    for (int i = 0; i < CREDIT_LINE_COUNT; i++) {
        int length = static_cast<int>(std::wcslen(creditLines[i]));
        int width = GetDrawStringWidthToHandle(creditLines[i], length, font24);
        int y = static_cast<int>(creditScrollY + CREDIT_LINE_SPACING * i);
        DrawNStringToHandle(320 - width / 2, y, creditLines[i], length, white, font24);
    }
}

static bool SpeedUpHeld() {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(KEY_INPUT_RETURN) == 1 || CheckHitKey(KEY_INPUT_Z) == 1;
    padState = GetJoypadInputState(DX_INPUT_PAD1);
    return (padState & PAD_INPUT_1) != 0;
}

void RunStaffRoll() {
    creditScrollY = 480.0f;
    int creditVolume = 160;
    if (bgmEnabled == 1) {
        ChangeVolumeSoundMem(160, bgmHandles[BGM_STAFF_ROLL]);
        PlaySoundMem(bgmHandles[BGM_STAFF_ROLL], DX_PLAYTYPE_BACK, TRUE);
    }
    // A closed window skips the end of the roll but not the bookkeeping.
    if (ProcessMessage() != 0) {
        FinishStaffRoll();
        return;
    }
    for (;;) {
        ClearDrawScreen();
        UpdateFpsCounter();
        DrawFillBox(0, 0, 640, 480, GetColor(0, 0, 0));
        DrawCredits();
        ScreenFlip();
        WaitForNextFrame();
        creditScrollY -= 0.5f;
        // Adds to the 0.5 above, so a held key scrolls 2 pixels a frame, four times as fast.
        if (SpeedUpHeld()) creditScrollY -= 1.5f;
        // creditScrollY is the top of the first line and the last of the 16 lines sits 80 * 15 =
        // 1200 below it, so at -1280 that line is at -80, above the screen.
        if (creditScrollY < -1280.0f) {
            // The music fades over 160 frames, counted also with music off.
            if (bgmEnabled == 1) ChangeVolumeSoundMem(creditVolume, bgmHandles[BGM_STAFF_ROLL]);
            creditVolume -= 1;
            if (creditVolume <= 0) break;
        }
        if (ProcessMessage() != 0) {
            FinishStaffRoll();
            return;
        }
    }
    WaitTimer(16);
    if (bgmEnabled == 1) StopSoundMem(bgmHandles[BGM_STAFF_ROLL]);
    FinishStaffRoll();
}

void FinishStaffRoll() {
    int d = difficulty;
    // Clearing stage 20 takes reachedStage from 20 to 21, the highest value a load accepts; a
    // current stage already at 21 is not counted again. A replay goes from 21 to 22 only until the
    // reload below.
    if (currentStage[d] <= 20) {
        reachedStage[d] = static_cast<uint8_t>(reachedStage[d] + 1);
        currentStage[d] = static_cast<int8_t>(reachedStage[d]);
    }
    AccessSaveFile(replayMode == 0 ? SAVE_STORE : SAVE_LOAD);
}
