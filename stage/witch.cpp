#include "stage/witch.h"
#include "stage/invincibility.h"

#include <cmath>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/boss_rules.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/pipes.h"
#include "stage/player.h"

constexpr float WITCH_KEEPS_AWAY = 224.0f;
constexpr int WITCH_FIREBALL_DAMAGE = 25;
constexpr float WITCH_GONE_BELOW = 960.0f;
constexpr float CAST_HEIGHT = 128.0f;  // the balls leave from this far above her position

static bool CastsNow(int timer) {
    if (boss4State == WITCH_FIRST_ATTACK) return timer == 60 || timer == 90;
    return timer == 40 || timer == 60 || timer == 90;
}

static void Cast() {
    PlayAttackSound();  // also when every ball is in flight
    for (int k = 0; k < BOSS4_BALLS; k++) {
        if (boss4ShotActive[k] != 0) continue;
        float originY = boss4Y - CAST_HEIGHT;
        float angle = atan2f(playerY - originY, playerX - boss4X);
        float speed = boss4State == WITCH_FIRST_ATTACK ? 3.0f : 4.5f;
        boss4ShotActive[k] = 1;
        boss4ShotX[k] = boss4X;
        boss4ShotY[k] = originY;
        boss4ShotVelX[k] = speed * cosf(angle);
        boss4ShotVelY[k] = speed * sinf(angle);
        return;
    }
}

static void FlyBalls() {
    for (int k = 0; k < BOSS4_BALLS; k++) {
        if (boss4ShotActive[k] != 1) continue;
        boss4ShotX[k] += boss4ShotVelX[k];
        boss4ShotY[k] += boss4ShotVelY[k];
        float bx = boss4ShotX[k];
        float by = boss4ShotY[k];
        if (bx - 52 < playerX && playerX < bx + 20 && by - 84 < playerY && playerY < by + 20 && playerInvincible == 0) {
            ApplyDamageRule();  // the ball flies on
        }
        // Freed once more than 64 pixels off any edge of the screen.
        if (bx < -scrollX - 64 || by < -scrollY - 64 || bx > 640 - scrollX + 64 || by > 480 - scrollY + 64) {
            boss4ShotActive[k] = 0;
        }
        DrawRotaGraph(static_cast<int>(bx + scrollX), static_cast<int>(by + scrollY), 0.666666f, bx / 50.0f,
                      magicBallGraph, TRUE);
    }
}

// The attack states skip their whole step, balls included, while the game
// does not run: a pause hides the balls where they are.
static void Attack() {
    if (!BossGameRuns()) return;
    float x = boss4X;
    float y = boss4Y;
    if (x - 24 < playerX && playerX < x + 184 && y - 384 < playerY && playerY < y + 32 && playerInvincible == 0) {
        ApplyDamageRule();
    }
    if (CastsNow(boss4Timer)) Cast();
    FlyBalls();
    boss4Timer += 1;
    int cycleEnd = boss4State == WITCH_FIRST_ATTACK ? 130 : 120;
    if (boss4Timer > cycleEnd) boss4Timer = 0;
}

void UpdateWitch() {
    if (boss4State == WITCH_ASLEEP && BossGameRuns() && PlayerInWakeBox(boss4X, boss4Y, WITCH_WAKE_BOX)) {
        SwitchToBossMusic();
        boss4State = WITCH_WAITING;
        boss4Timer = 0;
        cameraFollow = 0;
    }
    // She waits for good while the player stays close.
    if (boss4State == WITCH_WAITING && BossGameRuns() && std::fabs(playerX - boss4X - 48) > WITCH_KEEPS_AWAY) {
        boss4State = WITCH_FIRST_ATTACK;
        boss4Timer = 0;
    }
    // The figure stands 384 pixels above her position and under her balls.
    int srcX = boss4State >= WITCH_SECOND_ATTACK ? 192 : 0;
    DrawRectGraph(static_cast<int>(boss4X + scrollX), static_cast<int>(boss4Y + scrollY) - 384, srcX, 0, 192, 416,
                  textureHandles[TEX_BOSS4], TRUE, FALSE);
    if (boss4State == WITCH_SINKING) {
        if (BossGameRuns()) boss4Y += 2.0f;
        if (boss4Y > WITCH_GONE_BELOW) boss4Active = -1;
    }
    if (boss4State == WITCH_FIRST_ATTACK || boss4State == WITCH_SECOND_ATTACK) Attack();
    int absorbed = AbsorbFireballs(boss4X, boss4X + 156, boss4Y - 384, boss4Y + 32);
    if (boss4State == WITCH_FIRST_ATTACK || boss4State == WITCH_SECOND_ATTACK) {
        boss4Hp -= WITCH_FIREBALL_DAMAGE * absorbed;
    }
    // The shown ratio is the bar's, a frame behind.
    if (boss4HpRatio <= 0.5f && boss4State == WITCH_FIRST_ATTACK) boss4State = WITCH_SECOND_ATTACK;
    if (boss4HpRatio <= 0.0f && boss4State == WITCH_SECOND_ATTACK) boss4State = WITCH_SINKING;
}
