#include "stage/boar.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/boss_rules.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"

constexpr float HOP_SPEED = -12.0f;
constexpr float HOP_GRAVITY = 0.75f;
constexpr float FLOOR_GRAVITY = 0.05f;  // every call, on top of a hop's own
constexpr int BOAR_STOMP_DAMAGE = 150;
constexpr int BOAR_FIREBALL_DAMAGE = 25;

static bool IsHop(int state) {
    return state == BOAR_FIRST_HOP || state == BOAR_SECOND_HOP || state == BOAR_THIRD_HOP ||
           (state >= BOAR_FIRST_FAST_HOP && state <= BOAR_LAST_FAST_HOP && state % 2 == 1);
}

// The state steps run in every call, paused or not; only the wake test waits
// for the game. Where a step changes the state, the new state's step follows
// in the same call: each landing starts the next hop at once.
static void StepState() {
    for (bool again = true; again;) {
        again = false;
        // The floor and the turning points are screen values.
        float sx = boss3X + scrollX;
        float sy = boss3Y + scrollY;
        int state = boss3State;
        if (state == BOAR_ASLEEP) {
            if (BossGameRuns() && PlayerInWakeBox(boss3X, boss3Y, BOAR_WAKE_BOX)) {
                SwitchToBossMusic();
                boss3VelY = HOP_SPEED;
                boss3State = BOAR_FIRST_HOP;
                cameraFollow = 0;
                again = true;
            }
        } else if (IsHop(state)) {
            boss3VelY += HOP_GRAVITY;
            if (sy > BOAR_FLOOR) {
                boss3Y = BOAR_FLOOR;  // the world value, whatever the scroll
                if (state == BOAR_THIRD_HOP || state == BOAR_LAST_FAST_HOP) {
                    boss3State = state + 1;  // the charge of the phase
                    boss3VelY = 0.0f;
                } else {
                    boss3State = state + 2;
                    boss3VelY = HOP_SPEED;
                }
                again = true;
            }
        } else if (state == BOAR_CHARGE_LEFT || state == BOAR_FAST_CHARGE_LEFT) {
            boss3VelX = state == BOAR_CHARGE_LEFT ? -8.0f : -16.0f;
            if (sx <= 0) {
                boss3State = state + 1;
                again = true;
            }
        } else if (state == BOAR_CHARGE_RIGHT || state == BOAR_FAST_CHARGE_RIGHT) {
            boss3VelX = state == BOAR_CHARGE_RIGHT ? 8.0f : 16.0f;
            if (sx >= 448) boss3State = state - 1;  // left again from the next call
        } else if (state == BOAR_SECOND_PHASE) {
            boss3VelX = 0.0f;
            boss3VelY = HOP_SPEED;
            boss3State = BOAR_FIRST_FAST_HOP;
            again = true;
        } else if (state == BOAR_SINKING) {
            boss3VelX = 0.0f;
            boss3VelY = 4.0f;
            if (sy > 600) boss3Active = -1;
        }
    }
}

void UpdateBoar() {
    StepState();
    // Whether the game runs or not the speed grows: a boar held in the air by
    // a stun or a pause drops by all of it in its first move.
    boss3VelY += FLOOR_GRAVITY;
    if (boss3State <= BOAR_FAST_CHARGE_RIGHT && boss3Y + scrollY > BOAR_FLOOR) {
        boss3Y = BOAR_FLOOR;
        boss3VelY = 0.0f;
    }
    float x = boss3X;
    float y = boss3Y;
    if (x - 24 <= playerX && playerX <= x + 184) {
        if (y - 120 <= playerY && playerY <= y - 101 && playerVelY > 0 && boss3Hurt == 0 && boss3HurtTimer == 0) {
            boss3Hp -= BOAR_STOMP_DAMAGE;
            boss3Hurt = 1;
            boss3HurtTimer = 120;
            playerVelY = -4.0f;
        }
        if (y - 100 <= playerY && playerY <= y + 40 && playerInvincible == 0 && boss3Hurt == 0 && BossGameRuns()) {
            ApplyDamageRule();
        }
    }
    CountDownHurt(boss3Hurt, boss3HurtTimer);
    int absorbed = AbsorbFireballs(x - 28, x + 188, y - 76, y + 120);
    if (boss3State >= 0 && boss3State <= BOAR_FAST_CHARGE_RIGHT) boss3Hp -= BOAR_FIREBALL_DAMAGE * absorbed;
    // The shown ratio is the bar's, a frame behind.
    if (boss3HpRatio <= 0.5f && boss3State <= BOAR_CHARGE_RIGHT) boss3State = BOAR_SECOND_PHASE;
    if (boss3HpRatio <= 0.0f && boss3State <= BOAR_FAST_CHARGE_RIGHT) boss3State = BOAR_SINKING;
    SetHurtFlash(boss3Hurt, boss3HurtTimer);
    // The picture stands 64 pixels above the boar's position; the charge to
    // the left shows the left-hand cell.
    int srcX = boss3VelX < 0 ? 0 : 192;
    int srcY = boss3State >= BOAR_SECOND_PHASE ? 128 : 0;
    DrawRectGraph(static_cast<int>(x + scrollX), static_cast<int>(y + scrollY) - 64, srcX, srcY, 192, 128,
                  textureHandles[TEX_BOSS3], TRUE, FALSE);
    if (boss3Hurt == 0 && BossGameRuns()) {
        boss3X += boss3VelX;
        boss3Y += boss3VelY;
    }
}
