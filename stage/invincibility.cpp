#include "stage/invincibility.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/player.h"

int playerCaught = 0;
int escapePressCount = 0;
int escapeKeyWasDown = 0;
int playerInvincible = 0;
int playerInvincibleTimer = 0;

void UpdateInvincibility() {
    if (playerInvincible != 1) {
        // During a pause or a game over the overlays own the blend mode.
        if (paused == 0 && gameOverState == GAME_OVER_NONE) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        return;
    }
    if (paused == 0) {
        playerInvincibleTimer -= 1;
        if (playerInvincibleTimer <= 0) {
            playerInvincibleTimer = 0;
            playerInvincible = 0;
            if (gameOverState == GAME_OVER_NONE) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            return;
        }
    }
    // Two frames inverted, two plain; a pause freezes the blink in its phase.
    int phase = playerInvincibleTimer % 4;
    if (phase == 0 || phase == 1) SetDrawBlendMode(DX_BLENDMODE_INVSRC, 127);
    else if (phase == 2 || phase == 3) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void CountEscapePresses() {
    int jump = JumpInputState();
    if (jump != 0 && paused == 0 && gameOverState == GAME_OVER_NONE && escapeKeyWasDown == 0 && playerCaught == 1) {
        // The catch itself counts as the first press.
        escapePressCount += 1;
        if (escapePressCount > ESCAPE_PRESSES) {
            playerCaught = 0;
            escapePressCount = 0;
            // Only lengthens the catch's invincibility if that still runs.
            playerInvincibleTimer = ESCAPE_INVINCIBLE_FRAMES;
        }
    }
    escapeKeyWasDown = jump;
}

void ResetInvincibilityForStage() {
    playerCaught = 0;
    escapePressCount = 0;
    playerInvincible = 0;
    playerInvincibleTimer = 0;
}
