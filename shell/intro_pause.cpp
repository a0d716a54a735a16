#include "shell/intro_pause.h"

#include <cwchar>

#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/stage_loader.h"

int pauseKeyWasDown = 0;
int introPhase = INTRO_SLIDE_IN;
int introOffsetX = 640;
int introHoldFrames = 0;

// While the clear banner is coming down the key can only end a pause, silently; in the other clear
// states it does nothing.
static void TogglePause() {
    if (clearState == CLEAR_NONE) {
        PlaySoundEffect(SOUND_SELECT2);
        paused = 1 - paused;
    } else if (clearState == CLEAR_DESCENDING) {
        paused = 0;
    }
}

void HandlePauseKey() {
    bool gateOpen = stageRunning == 1 && gameOverState == GAME_OVER_NONE && warpState == WARP_NONE;
    // A press the gate refuses is still remembered, so a key held across the
    // end of the banner or a warp acts only after a new press.
    if (inputDevice == INPUT_KEYBOARD) {
        if (CheckHitKey(KEY_INPUT_TAB) == 1 && pauseKeyWasDown == 0 && gateOpen) TogglePause();
        pauseKeyWasDown = CheckHitKey(KEY_INPUT_TAB);
    } else {
        padState = GetJoypadInputState(DX_INPUT_PAD1);
        if ((padState & PAD_INPUT_8) != 0 && pauseKeyWasDown == 0 && gateOpen) TogglePause();
        // Holds the button's mask bit, not 1, so it may only be compared with 0.
        pauseKeyWasDown = padState & PAD_INPUT_8;
    }
}

static void DrawCentredFormat(int offsetX, int y, int font, const wchar_t* format, const wchar_t* text) {
    int width = GetDrawFormatStringWidthToHandle(font, format, text);
    DrawFormatStringToHandle(offsetX + 320 - width / 2, y, GetColor(255, 255, 255), font, format, text);
}

PlayFrameResult RunPauseScreen() {
    DrawGraph(0, 0, textureHandles[TEX_PAUSE], TRUE);
    DrawCentredFormat(0, 240, font40, L"ステージ:%s", stageCodeText);
    DrawCentredFormat(0, 288, font24, L"%s", stageTitleText);
    const wchar_t* hint = inputDevice == INPUT_KEYBOARD ? L"Tキーでタイトル画面" : L"ボタン5でタイトル画面";
    int hintLength = static_cast<int>(std::wcslen(hint));
    int width = GetDrawStringWidthToHandle(hint, hintLength, font24);
    DrawNStringToHandle(320 - width / 2, 360, hint, hintLength, GetColor(255, 255, 255), font24);

    bool toTitle;
    if (inputDevice == INPUT_KEYBOARD) {
        toTitle = CheckHitKey(KEY_INPUT_T) == 1;
    } else {
        padState = GetJoypadInputState(DX_INPUT_PAD1);
        toTitle = (padState & PAD_INPUT_5) != 0;
    }
    if (!toTitle) return PLAY_CONTINUE;
    PlaySoundEffect(SOUND_SELECT2);
    FadeScreen(FADE_OUT);
    // What the abandoned stage changed in life and stars is thrown away.
    AccessSaveFile(SAVE_LOAD);
    return PLAY_TO_TITLE;
}

void RunIntroBanner() {
    DrawCentredFormat(introOffsetX, 240, font40, L"ステージ:%s", stageCodeText);
    DrawCentredFormat(introOffsetX, 288, font24, L"%s", stageTitleText);
    if (introPhase == INTRO_SLIDE_IN) introOffsetX -= 5;
    else if (introPhase == INTRO_SLIDE_OUT) introOffsetX -= 16;
    // From 640 in steps of 5 the offset hits 0 exactly on frame 128; a step that skipped 0 would
    // slide through without the hold. The count reaches 91 ninety frames later, and 41 steps of 16
    // then take the offset to -656, which starts the stage.
    if (introOffsetX == 0) {
        introHoldFrames += 1;
        introPhase = INTRO_HOLD;
    } else if (introPhase == INTRO_HOLD) {
        introHoldFrames += 1;
    }
    if (introHoldFrames > 90) introPhase = INTRO_SLIDE_OUT;
    if (introOffsetX < -640) stageRunning = 1;
}

void ResetIntroBanner() {
    introPhase = INTRO_SLIDE_IN;
    introOffsetX = 640;
    introHoldFrames = 0;
}
