#include "shell/clear_gameover.h"

#include <cwchar>

#include "common/play_state.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pipes.h"
#include "stage/player.h"

int clearOffset = 0;
int continueTimer = 0;
int continueCursor = 0;

namespace {

constexpr int CLEAR_DESCENT_STEP = 8;
constexpr int CLEAR_HOLD_FRAMES = 90;
constexpr float CLEAR_DRIFT_DAMPING = 0.975f;
constexpr int GAME_OVER_ALPHA_STEP = 15;
constexpr int GAME_OVER_WAIT_FRAMES = 60;
constexpr int CONTINUE_INVINCIBLE_FRAMES = 240;
constexpr int LAST_STAGE = 20;

// The last stage shows the picture for the whole game, higher up.
void DrawClearPicture(int offset) {
    if (currentStage[difficulty] < LAST_STAGE) DrawGraph(0, offset + 180, textureHandles[TEX_STAGE_CLEAR], TRUE);
    else DrawGraph(0, offset + 40, textureHandles[TEX_ALL_STAGE_CLEAR], TRUE);
}

void DrawText(int x, int y, const wchar_t* text, unsigned int color) {
    DrawNStringToHandle(x, y, text, std::wcslen(text), color, font24);
}

void DrawContinuePrompt() {
    unsigned int white = GetColor(255, 255, 255);
    unsigned int chosen = GetColor(0, 255, 255);
    const wchar_t* question = L"コンティニューするかい？";
    int width = GetDrawStringWidthToHandle(question, static_cast<int>(std::wcslen(question)), font24);
    DrawText(320 - width / 2, 288, question, white);
    int arrowX = continueCursor == 0 ? 206 : 408;
    DrawText(arrowX, 328, L"▼", white);
    DrawText(arrowX, 392, L"▲", white);
    DrawText(192, 360, L"はい", continueCursor == 0 ? chosen : white);
    DrawText(384, 360, L"いいえ", continueCursor == 1 ? chosen : white);
}

void Continue() {
    gameOverState = GAME_OVER_NONE;
    playerInvincibleTimer = CONTINUE_INVINCIBLE_FRAMES;
    playerInvincible = 1;
    lifePerDifficulty[difficulty] = DEFAULT_LIFE;
    starsPerDifficulty[difficulty] = 0;
    airGauge = 256;
    PlaySoundEffect(SOUND_SELECT2);
}

// Held keys act in every frame, so Left and Right held together swing the
// cursor back and forth.
PlayFrameResult AnswerContinuePrompt() {
    bool left, right, confirm;
    if (inputDevice == INPUT_KEYBOARD) {
        left = CheckHitKey(KEY_INPUT_LEFT) == 1;
        right = CheckHitKey(KEY_INPUT_RIGHT) == 1;
        confirm = CheckHitKey(KEY_INPUT_RETURN) == 1;
    } else {
        padState = GetJoypadInputState(DX_INPUT_PAD1);
        left = (padState & PAD_INPUT_LEFT) != 0;
        right = (padState & PAD_INPUT_RIGHT) != 0;
        confirm = (padState & PAD_INPUT_1) != 0;
    }
    if (left && continueCursor == 1) {
        continueCursor = 0;
        PlaySoundEffect(SOUND_SELECT1);
    }
    if (right && continueCursor == 0) {
        continueCursor = 1;
        PlaySoundEffect(SOUND_SELECT1);
    }
    if (!confirm) return PLAY_CONTINUE;
    if (continueCursor == 0) {
        Continue();
        return PLAY_CONTINUE;
    }
    // Refusing is silent. Whatever the stage changed in life and stars is
    // thrown away with the reload.
    FadeScreen(FADE_OUT);
    AccessSaveFile(SAVE_LOAD);
    return PLAY_TO_TITLE;
}

}  // namespace

PlayFrameResult RunClearBanner() {
    // The player's controls are frozen, but he drifts on, slowing.
    if (clearState == CLEAR_DESCENDING) {
        DrawClearPicture(clearOffset);
        playerVelX *= CLEAR_DRIFT_DAMPING;
        clearOffset += CLEAR_DESCENT_STEP;
        if (clearOffset >= 0) {
            clearOffset = 0;
            clearState = CLEAR_HOLDING;
        }
    }
    if (clearState == CLEAR_HOLDING) {
        DrawClearPicture(0);
        playerVelX *= CLEAR_DRIFT_DAMPING;
        clearOffset += 1;
        if (clearOffset >= CLEAR_HOLD_FRAMES) {
            if (bgmEnabled == 1) {
                for (int i = 0; i < BGM_COUNT; i++) StopSoundMem(bgmHandles[i]);
            }
            // This last frame is never shown.
            return PLAY_LEAVE;
        }
    }
    return PLAY_CONTINUE;
}

PlayFrameResult RunGameOverSequence() {
    if (gameOverState == GAME_OVER_FADING) SetDrawBlendMode(DX_BLENDMODE_ALPHA, continueTimer);
    else SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawGraph(0, 0, textureHandles[TEX_GAME_OVER], TRUE);
    // The timer is not reset by a continue: a second game over in the same
    // stage fades in from where the first one's wait ended.
    if (gameOverState == GAME_OVER_FADING) {
        continueTimer += GAME_OVER_ALPHA_STEP;
        if (continueTimer > 255) {
            gameOverState = GAME_OVER_WAITING;
            continueTimer = 1;
        }
    } else if (gameOverState == GAME_OVER_WAITING) {
        continueTimer += 1;
        if (continueTimer > GAME_OVER_WAIT_FRAMES) gameOverState = GAME_OVER_PROMPT;
    }
    if (gameOverState != GAME_OVER_PROMPT) return PLAY_CONTINUE;
    DrawContinuePrompt();
    return AnswerContinuePrompt();
}

void ResetClearAndGameOver() {
    clearOffset = 0;
    continueTimer = 0;
    continueCursor = 0;
}
