#include "stage/boss_rules.h"

#include <cmath>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/fireballs.h"
#include "stage/player.h"

bool BossGameRuns() { return paused == 0 && gameOverState == GAME_OVER_NONE; }

bool PlayerInWakeBox(float x, float y, WakeBox box) { return InWakeBox(playerX, playerY, x, y, box); }

void SwitchToBossMusic() {
    if (bgmEnabled != 1) return;
    // The world tune playing is one of the four.
    for (int slot = BGM_STAGE1; slot <= BGM_STAGE4; slot++) StopSoundMem(bgmHandles[slot]);
    PlaySoundMem(bgmHandles[BGM_BOSS], DX_PLAYTYPE_LOOP, TRUE);
}

void PlayAttackSound() {
    if (seEnabled == 1) PlaySoundMem(hammerVoice2, DX_PLAYTYPE_BACK, TRUE);
}

int AbsorbFireballs(float left, float right, float top, float bottom) {
    int absorbed = 0;
    for (int j = 0; j < maxFireballs; j++) {
        if (fireballActive[j] != 1) continue;
        if (fireballX[j] > left && fireballX[j] < right && fireballY[j] > top && fireballY[j] < bottom) {
            fireballActive[j] = 0;
            absorbed++;
        }
    }
    return absorbed;
}

void CountDownHurt(int& hurt, int& hurtTimer) {
    if (!BossGameRuns()) return;
    hurtTimer -= 1;
    if (hurtTimer <= 0) {
        hurtTimer = 0;
        hurt = 0;
    }
}

void SetHurtFlash(int hurt, int hurtTimer) {
    // Timer 120 leaves 0 and is inverted, 119 and 118 leave 3 and 2 and are plain, 117 is inverted
    // again.
    if (hurt == 1 && hurtTimer % 4 <= 1) SetDrawBlendMode(DX_BLENDMODE_INVSRC, 127);
    else SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
