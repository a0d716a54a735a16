#include "stage/mole.h"
#include "stage/invincibility.h"

#include <cmath>
#include <cstdint>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/boss_rules.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

namespace {

constexpr int MOLE_CLIMB = 96;
constexpr int MOLE_STAY_AT_TOP = 120;
constexpr int MOLE_FIREBALL_DAMAGE = 15;
constexpr int MOLE_STOMP_DAMAGE = 50;
constexpr float MOLE_STOMP_BOUNCE = -6.5f;
constexpr int HURT_FRAMES = 120;
// The marker codes beside which the player makes the mole come up on the
// right or on the left of its arena.
constexpr int MARKER_MOLE_RIGHT = 32;
constexpr int MARKER_MOLE_LEFT = 33;
constexpr int MOLE_RIGHT_X = 448;
constexpr int MOLE_LEFT_X = 64;

struct MoleThrow {
    int frame;
    float divisor;
};
// The horizontal speed brings a hammer over the player after `divisor` calls;
// the angry mole throws twice as often.
constexpr MoleThrow MOLE_THROWS[] = {{10, 30.0f}, {20, 55.0f}, {35, 80.0f}};
constexpr MoleThrow ANGRY_MOLE_THROWS[] = {{5, 30.0f}, {10, 37.5f}, {15, 45.0f}, {28, 67.5f}, {33, 75.0f}, {38, 87.5f}};
// 0.3924 x 60 x 60 / 2: the rise that gravity takes back in 60 calls.
constexpr float HAMMER_LIFT = 706.32f;

bool MoleAngry() { return boss1HpRatio < 0.5f; }

bool PlayerNearMole() { return PlayerInWakeBox(static_cast<float>(boss1X), static_cast<float>(boss1Y), MOLE_WAKE_BOX); }

void ThrowMoleHammer(float divisor) {
    for (int i = 0; i < BOSS1_HAMMERS; i++) {
        if (boss1ShotActive[i] != 0) continue;
        float x = static_cast<float>(boss1X), y = static_cast<float>(boss1Y);
        boss1ShotActive[i] = 1;
        boss1ShotX[i] = x + 48;
        boss1ShotY[i] = y;
        boss1ShotVelX[i] = (playerX - x) / divisor;
        boss1ShotVelY[i] = (playerY - y - HAMMER_LIFT) / 60;
        PlayAttackSound();
        return;
    }
}

void AttackFromTheTop() {
    boss1Frame += 1;
    if (PlayerNearMole()) boss1State = MOLE_DIVING;
    const MoleThrow* throws = MoleAngry() ? ANGRY_MOLE_THROWS : MOLE_THROWS;
    int count = MoleAngry() ? 6 : 3;
    for (int t = 0; t < count; t++) {
        if (throws[t].frame == boss1Frame) ThrowMoleHammer(throws[t].divisor);
    }
}

// Where the mole comes up again: beside a marker 32 the player sends it to
// the right, beside a marker 33 to the left; the last match in reading order wins.
void ChooseMoleEmergence() {
    const uint8_t* markers = fmfBuffer + 2 * fmfLayerSize;
    for (int r = 0; r < mapHeight; r++) {
        for (int c = 0; c < mapWidth; c++) {
            int code = markers[r * mapWidth + c];
            if (code != MARKER_MOLE_RIGHT && code != MARKER_MOLE_LEFT) continue;
            float left = static_cast<float>(32 * c), top = static_cast<float>(32 * r);
            if (left - 32 < playerX && playerX < left + 32 && top - 64 < playerY && playerY < top + 32) {
                boss1X = code == MARKER_MOLE_RIGHT ? MOLE_RIGHT_X : MOLE_LEFT_X;
            }
        }
    }
}

void FlyMoleHammers() {
    for (int i = 0; i < BOSS1_HAMMERS; i++) {
        if (boss1ShotActive[i] != 1) continue;
        boss1ShotX[i] += boss1ShotVelX[i];
        boss1ShotVelY[i] += PROJECTILE_GRAVITY;
        boss1ShotY[i] += boss1ShotVelY[i];
        if (InEnemyTouchBox(playerX, playerY, boss1ShotX[i], boss1ShotY[i]) && playerInvincible == 0) {
            ApplyDamageRule();
        }
        // The pass ends with the first hammer that falls out: those after it
        // wait a call, neither moving nor hurting.
        if (boss1ShotY[i] > static_cast<float>(mapHeight * 32)) {
            boss1ShotActive[i] = 0;
            break;
        }
    }
}

void DrawMoleHammers() {
    for (int i = 0; i < BOSS1_HAMMERS; i++) {
        if (boss1ShotActive[i] != 1) continue;
        // It turns by 1/20 radian for every pixel it travels to the right.
        DrawRotaGraph(static_cast<int>(boss1ShotX[i] + scrollX), static_cast<int>(boss1ShotY[i] + scrollY), 1.0,
                      boss1ShotX[i] / 20, textureHandles[TEX_HAMMER], TRUE);
    }
}

void TouchMole() {
    float x = static_cast<float>(boss1X), y = static_cast<float>(boss1Y);
    if (!(x - 16 < playerX && playerX < x + 112)) return;
    // A stomp lands even while the game stands still.
    if (y - 24 < playerY && playerY < y + 16 && playerVelY > 0 && boss1Hurt == 0) {
        boss1Hp -= MOLE_STOMP_DAMAGE;
        boss1Hurt = 1;
        boss1HurtTimer = HURT_FRAMES;
        boss1State = MOLE_SINKING;
        playerVelY = MOLE_STOMP_BOUNCE;
    }
    if (y + 16 < playerY && playerY < y + 96 && playerInvincible == 0 && boss1Hurt == 0 && BossGameRuns()) {
        ApplyDamageRule();
    }
}

void DrawMole() {
    int sourceX = (MoleAngry() ? 256 : 0) + (boss1Hurt == 1 ? 128 : 0);
    DrawRectGraph(static_cast<int>(static_cast<float>(boss1X) + scrollX),
                  static_cast<int>(static_cast<float>(boss1Y) + scrollY), sourceX, 0, 128, 256,
                  textureHandles[TEX_BOSS1], TRUE, FALSE);
}

}  // namespace

void UpdateMole() {
    bool runs = BossGameRuns();
    int top = boss1HomeY - MOLE_CLIMB;
    if (runs && boss1State == MOLE_ASLEEP && PlayerNearMole()) {
        // The camera keeps following: the mole's arena is the whole map.
        SwitchToBossMusic();
        boss1State = MOLE_RISING;
    }
    if (runs && boss1State == MOLE_RISING) boss1Y -= 4;
    if (runs && boss1State == MOLE_DIVING) boss1Y += 6;
    if (runs && boss1Y <= top) {
        boss1Y = top;
        boss1State = MOLE_ATTACKING;
        AttackFromTheTop();
    } else if (runs && boss1State == MOLE_ATTACKING) {
        AttackFromTheTop();
    }
    // The count is not reset by an early dive, so a later stay at the top
    // starts mid-rhythm.
    if (boss1Frame > MOLE_STAY_AT_TOP) {
        boss1Frame = 0;
        boss1State = MOLE_DIVING;
    }
    if (boss1Y > (mapHeight + 4) * 32) {
        // Spent hit points end the fight only once it is down there; the rest
        // of this call still runs.
        if (boss1Hp <= 0) boss1Active = -1;
        ChooseMoleEmergence();
        boss1State = MOLE_RISING;
    }
    if (runs) FlyMoleHammers();
    if (runs && boss1State == MOLE_SINKING) boss1Y += 2;
    DrawMoleHammers();
    float x = static_cast<float>(boss1X), y = static_cast<float>(boss1Y);
    int fireballs = AbsorbFireballs(x - 16, x + 112, y - 24, y + 96);
    if (boss1State != MOLE_ASLEEP) boss1Hp -= fireballs * MOLE_FIREBALL_DAMAGE;
    TouchMole();
    CountDownHurt(boss1Hurt, boss1HurtTimer);
    SetHurtFlash(boss1Hurt, boss1HurtTimer);
    DrawMole();
}
