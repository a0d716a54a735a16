#include "stage/hammer_thrower.h"

#include <cmath>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/enemy_terrain.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

int enemy2X[MAX_ENEMIES_PER_KIND], enemy2Y[MAX_ENEMIES_PER_KIND], enemy2State[MAX_ENEMIES_PER_KIND];
int enemy2ThrowTimer[MAX_ENEMIES_PER_KIND], enemy2DeathTimer[MAX_ENEMIES_PER_KIND];
int enemy2HammerActive[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
float enemy2HammerX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
float enemy2HammerY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
float enemy2HammerVelX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
float enemy2HammerVelY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
int enemy2Count = 0;

constexpr int THROWER_ALIVE = 1;
constexpr int THROWER_SQUASHED = 2;
constexpr int THROWER_BURNT = 3;
constexpr int THROWER_GONE = 0;
constexpr float THROW_RANGE = 250.0f;
constexpr int THROW_INTERVAL = 75;  // a throw once the count passes this
constexpr int DEATH_POSE_FRAMES = 90;
// 0.3924 x 60 x 60 / 2: the arc that brings the hammer back to the player's
// height after 60 frames, while it reaches his x after 30.
constexpr float HAMMER_LIFT = 706.32f;

static bool PlayerInTouchBox(float x, float y) { return InEnemyTouchBox(playerX, playerY, x, y); }

static void ThrowWhenDue(int i) {
    float x = static_cast<float>(enemy2X[i]);
    float y = static_cast<float>(enemy2Y[i]);
    enemy2ThrowTimer[i] += 1;
    if (std::fabs(playerX - x) > THROW_RANGE || std::fabs(playerY - y) > THROW_RANGE) enemy2ThrowTimer[i] = 0;
    int slot = -1;
    for (int m = 0; m < HAMMERS_PER_THROWER && slot < 0; m++) {
        if (enemy2HammerActive[i][m] == 0) slot = m;
    }
    // With every hammer in the air the count goes on and the throw waits.
    if (slot < 0 || enemy2ThrowTimer[i] <= THROW_INTERVAL) return;
    enemy2HammerActive[i][slot] = 1;
    enemy2HammerX[i][slot] = x;
    enemy2HammerY[i][slot] = y;
    enemy2HammerVelX[i][slot] = (playerX - x) / 30.0f;
    enemy2HammerVelY[i][slot] = (playerY - y - HAMMER_LIFT) / 60.0f;
    enemy2ThrowTimer[i] = 0;
}

static void FlyHammers(int i) {
    for (int m = 0; m < HAMMERS_PER_THROWER; m++) {
        if (enemy2HammerActive[i][m] != 1) continue;
        enemy2HammerVelY[i][m] += PROJECTILE_GRAVITY;
        enemy2HammerX[i][m] += enemy2HammerVelX[i][m];
        enemy2HammerY[i][m] += enemy2HammerVelY[i][m];
        if (PlayerInTouchBox(enemy2HammerX[i][m], enemy2HammerY[i][m]) && playerInvincible == 0) ApplyDamageRule();
        if (enemy2HammerY[i][m] > mapHeight * 32) {
            enemy2HammerActive[i][m] = 0;
            // The pass ends with the first hammer freed: the later ones stand
            // still for this frame.
            return;
        }
    }
}

static void BurnByFireballs(int i) {
    float x = static_cast<float>(enemy2X[i]);
    float y = static_cast<float>(enemy2Y[i]);
    for (int j = 0; j < maxFireballs; j++) {
        if (fireballActive[j] != 1) continue;
        if (fireballX[j] > x - 28 && fireballX[j] < x + 28 && fireballY[j] > y - 28 && fireballY[j] < y + 28) {
            enemy2State[i] = THROWER_BURNT;
            enemy2DeathTimer[i] = DEATH_POSE_FRAMES;
            fireballActive[j] = 0;
        }
    }
}

static void StompOrTouch(int i) {
    if (!PlayerInTouchBox(static_cast<float>(enemy2X[i]), static_cast<float>(enemy2Y[i]))) return;
    // A stomp needs no vulnerability, and it wins over a burn of the same frame.
    if (playerVelY > 0.5f) {
        enemy2DeathTimer[i] = DEATH_POSE_FRAMES;
        enemy2State[i] = THROWER_SQUASHED;
        playerVelY = -3.5f;
    }
    // A fall of more than 0.4 but at most 0.5 pixels a frame neither stomps nor hurts.
    if (static_cast<double>(playerVelY) < 0.4 && playerInvincible == 0 && enemy2State[i] == THROWER_ALIVE) {
        ApplyDamageRule();
    }
}

static void DrawThrower(int i, int sourceX) {
    int mirror = playerX >= enemy2X[i] ? TRUE : FALSE;
    DrawRectGraph(static_cast<int>(enemy2X[i] + scrollX), static_cast<int>(enemy2Y[i] + scrollY), sourceX, 0, 32, 32,
                  textureHandles[TEX_ENEMY2], TRUE, mirror);
}

void UpdateHammerThrowers() {
    bool running = IsRunningFrame();
    for (int i = 0; i < enemy2Count; i++) {
        if (enemy2State[i] == THROWER_ALIVE) {
            if (running) {
                ThrowWhenDue(i);
                FlyHammers(i);
                BurnByFireballs(i);
                StompOrTouch(i);
            }
            // A thrower killed in this frame is drawn alive with its hammers
            // once more, then in its death pose below.
            DrawThrower(i, 0);
            for (int m = 0; m < HAMMERS_PER_THROWER; m++) {
                if (enemy2HammerActive[i][m] != 1) continue;
                float hx = enemy2HammerX[i][m];
                float hy = enemy2HammerY[i][m];
                DrawRotaGraph(static_cast<int>(hx + scrollX), static_cast<int>(hy + scrollY), 1.0, hx / 20.0f,
                              textureHandles[TEX_HAMMER], TRUE);
            }
        }
        if (enemy2State[i] == THROWER_SQUASHED || enemy2State[i] == THROWER_BURNT) {
            int pose = enemy2State[i] == THROWER_BURNT ? 64 : 32;
            if (running) {
                enemy2DeathTimer[i] -= 1;
                if (enemy2DeathTimer[i] < 0) {
                    enemy2DeathTimer[i] = 0;
                    enemy2State[i] = THROWER_GONE;
                }
            }
            // Shown in the frame it ends too: 91 running frames in all.
            DrawThrower(i, pose);
        }
    }
}
