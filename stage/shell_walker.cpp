#include "stage/shell_walker.h"
#include "stage/invincibility.h"

#include <cstdlib>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/enemy_terrain.h"
#include "stage/fireballs.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

int enemy3X[MAX_ENEMIES_PER_KIND], enemy3Y[MAX_ENEMIES_PER_KIND], enemy3VelX[MAX_ENEMIES_PER_KIND];
int enemy3VelY[MAX_ENEMIES_PER_KIND], enemy3State[MAX_ENEMIES_PER_KIND], enemy3Alive[MAX_ENEMIES_PER_KIND];
int enemy3HitCount[MAX_ENEMIES_PER_KIND], enemy3Frame[MAX_ENEMIES_PER_KIND], enemy3AnimTimer[MAX_ENEMIES_PER_KIND];
float enemy3PieceX[4][MAX_ENEMIES_PER_KIND], enemy3PieceY[4][MAX_ENEMIES_PER_KIND];
float enemy3PieceVelX[4][MAX_ENEMIES_PER_KIND], enemy3PieceVelY[4][MAX_ENEMIES_PER_KIND];
int enemy3Count = 0;

constexpr int WALKING = 0;
constexpr int SHELL_AT_REST = 4;
constexpr int SHELL_SLIDING = 5;
constexpr int BREAKING = 6;
constexpr int WALK_SPEED = 2;
constexpr int SLIDE_SPEED = 4;
constexpr int HITS_TO_BREAK = 12;
constexpr int STRUCK_BY_A_SHELL = 255;
constexpr float PIECE_GRAVITY = 0.3f;

static bool InRange(float value, float low, float high) { return value >= low && value <= high; }

// Walls turn a walker, bounce a sliding shell (counting the hit) and only
// push a resting shell out. direction: -1 a wall to the right, 1 to the left.
static void MeetWall(int i, int direction) {
    if (enemy3State[i] == WALKING) enemy3VelX[i] = direction * WALK_SPEED;
    else if (enemy3State[i] == SHELL_SLIDING) {
        enemy3VelX[i] = direction * SLIDE_SPEED;
        enemy3HitCount[i] += 1;
    }
}

// The vertical speed is worked out anew in every frame: it falls 2 pixels a
// frame unless a floor holds it.
static void TerrainStep(int i) {
    int dy = 2;
    int column = enemy3X[i] / 32;
    int row = enemy3Y[i] / 32;
    if (row < mapHeight) {
        for (int k = row; k <= row + 1 && k < mapHeight; k++) {
            for (int j = column; j <= column + 1 && j < mapWidth; j++) {
                if (!IsEnemySolidCell(j, k)) continue;
                int& x = enemy3X[i];
                int& y = enemy3Y[i];
                if (j * 32 - 28 < x && x < j * 32 + 28 && k * 32 - 36 < y && y < k * 32 - 24) {
                    dy = 0;
                    y = k * 32 - 32;
                }
                if (j * 32 - 26 < x && x < j * 32 + 26 && k * 32 + 16 < y && y < k * 32 + 28) {
                    y = k * 32 + 28;
                    dy = enemy3State[i] == SHELL_SLIDING ? 5 : 2;
                }
                if (j * 32 - 32 < x && x < j * 32 + 8 && k * 32 - 30 < y && y < k * 32 + 30) {
                    x = j * 32 - 32;
                    MeetWall(i, -1);
                }
                if (j * 32 - 8 < x && x < j * 32 + 32 && k * 32 - 30 < y && y < k * 32 + 30) {
                    x = j * 32 + 32;
                    MeetWall(i, 1);
                }
            }
        }
    }
    // A walker that falls out of the map falls on for good, until it is far
    // enough away to stand still.
    if (enemy3State[i] == WALKING || enemy3State[i] == SHELL_SLIDING) {
        enemy3X[i] = MoveUnlessFarAway(enemy3X[i], enemy3VelX[i]);
    }
    enemy3Y[i] = MoveUnlessFarAway(enemy3Y[i], dy);
}

static void PlayerTests(int i) {
    float x = static_cast<float>(enemy3X[i]);
    float y = static_cast<float>(enemy3Y[i]);
    bool above = InRange(playerX, x - 28, x + 28);
    if (above && InRange(playerY, y - 56, y - 48) && enemy3State[i] == SHELL_SLIDING && playerVelY > 0) {
        enemy3State[i] = SHELL_AT_REST;
        enemy3VelX[i] = 0;
        playerVelY = -6.0f;
        playerY = y - 58;
    }
    if (above && InRange(playerY, y - 60, y + 8) && enemy3State[i] == SHELL_AT_REST && playerVelY > 0) {
        enemy3State[i] = SHELL_SLIDING;
        // A player right above the shell sends it left.
        enemy3VelX[i] = playerX <= x - 15 ? SLIDE_SPEED : -SLIDE_SPEED;
        playerVelY = -3.0f;
    }
    bool pushable = InRange(playerY, y - 60, y + 8) && enemy3State[i] == SHELL_SLIDING && enemy3VelX[i] != 0;
    if (pushable && InRange(playerX, x - 28, x - 18)) {
        playerVelX = playerFacing == 0 ? -3.0f : -5.0f;
        enemy3VelX[i] = SLIDE_SPEED;
    }
    if (pushable && InRange(playerX, x + 18, x + 28)) {
        playerVelX = playerFacing == 1 ? 3.0f : 5.0f;
        enemy3VelX[i] = -SLIDE_SPEED;
    }
    // Fireballs vanish in it in every state and do it no harm.
    for (int j = 0; j < maxFireballs; j++) {
        if (fireballActive[j] != 1) continue;
        if (fireballX[j] > x - 28 && fireballX[j] < x + 28 && fireballY[j] > y - 28 && fireballY[j] < y + 28) {
            fireballActive[j] = 0;
        }
    }
    if (enemy3State[i] == BREAKING) return;
    if (above && InRange(playerY, y - 56, y - 48) && playerVelY > 0 && enemy3State[i] == WALKING) {
        enemy3State[i] = SHELL_AT_REST;
        playerVelY = -6.0f;
        playerY = y - 58;
    }
    // A shell, resting or sliding, never hurts.
    if (above && InRange(playerY, y - 56, y + 24) && enemy3State[i] == WALKING && playerInvincible == 0) {
        ApplyDamageRule();
    }
}

// Turns walker `turning` away from walker `other` when they are 24 to 30
// pixels apart; a resting shell is not turned.
static void TurnAwayFrom(int turning, int other) {
    int state = enemy3State[turning];
    if (state != WALKING && state != SHELL_SLIDING) return;
    if (std::abs(enemy3Y[turning] - enemy3Y[other]) > 32) return;
    int speed = state == WALKING ? WALK_SPEED : SLIDE_SPEED;
    int x = enemy3X[turning];
    int otherX = enemy3X[other];
    if (otherX - 30 <= x && x <= otherX - 24) enemy3VelX[turning] = -speed;
    if (otherX + 24 <= x && x <= otherX + 30) enemy3VelX[turning] = speed;
}

// Exactly 32 pixels apart: a walker that meets a shell breaks, a resting
// shell breaks when a sliding one meets it, two sliding shells break each
// other. `right` is the walker on the right.
static void Blow(int right, int left) {
    if (enemy3X[right] != enemy3X[left] + 32 || std::abs(enemy3Y[right] - enemy3Y[left]) > 32) return;
    int r = enemy3State[right];
    int l = enemy3State[left];
    bool leftShell = l == SHELL_AT_REST || l == SHELL_SLIDING;
    if (r == WALKING && leftShell) enemy3HitCount[right] = STRUCK_BY_A_SHELL;
    if (r == SHELL_SLIDING && (l == WALKING || l == SHELL_AT_REST)) enemy3HitCount[left] = STRUCK_BY_A_SHELL;
    if (r == SHELL_SLIDING && l == SHELL_SLIDING) enemy3HitCount[left] = enemy3HitCount[right] = STRUCK_BY_A_SHELL;
    if (r == SHELL_AT_REST && l == WALKING) enemy3HitCount[left] = STRUCK_BY_A_SHELL;
    if (r == SHELL_AT_REST && l == SHELL_SLIDING) enemy3HitCount[right] = STRUCK_BY_A_SHELL;
}

static void ContactsWithOtherWalkers(int i) {
    for (int a = 0; a < enemy3Count; a++) {
        if (enemy3Alive[a] != 1) continue;
        TurnAwayFrom(i, a);
        TurnAwayFrom(a, i);
        Blow(i, a);
    }
}

static void BreakWhenStruck(int i) {
    if (enemy3HitCount[i] < HITS_TO_BREAK || enemy3State[i] == BREAKING || enemy3Alive[i] != 1) return;
    enemy3State[i] = BREAKING;
    const int pieceDX[4] = {0, 16, 0, 16};
    const int pieceDY[4] = {0, 0, 16, 16};
    for (int p = 0; p < 4; p++) {
        enemy3PieceX[p][i] = static_cast<float>(enemy3X[i] + pieceDX[p]);
        enemy3PieceY[p][i] = static_cast<float>(enemy3Y[i] + pieceDY[p]);
    }
    // With the blue-star table full the walker breaks without leaving one.
    DropBlueStar(static_cast<float>(enemy3X[i]), static_cast<float>(enemy3Y[i]));
}

static void DrawWalker(int i, bool running) {
    int screenX = static_cast<int>(enemy3X[i] + scrollX);
    int screenY = static_cast<int>(enemy3Y[i] + scrollY);
    int sheet = textureHandles[TEX_ENEMY3];
    switch (enemy3State[i]) {
    case WALKING:
        DrawRectGraph(screenX, screenY, enemy3Frame[i] * 32, 0, 32, 32, sheet, TRUE, enemy3VelX[i] > 0 ? TRUE : FALSE);
        break;
    case SHELL_AT_REST:
    case SHELL_SLIDING:
        DrawRectGraph(screenX, screenY, 96, 0, 32, 32, sheet, TRUE, FALSE);
        break;
    case BREAKING: {
        bool allBelow = true;
        for (int p = 0; p < 4; p++) {
            DrawRectGraph(static_cast<int>(enemy3PieceX[p][i] + scrollX), static_cast<int>(enemy3PieceY[p][i] + scrollY),
                          128 + 32 * p, 0, 32, 32, sheet, TRUE, FALSE);
            if (!running) continue;
            // The position takes the speed of the previous frame.
            enemy3PieceX[p][i] += enemy3PieceVelX[p][i];
            enemy3PieceY[p][i] += enemy3PieceVelY[p][i];
            enemy3PieceVelY[p][i] += PIECE_GRAVITY;
            if (!(enemy3PieceY[p][i] > mapHeight * 32)) allBelow = false;
        }
        if (running && allBelow) enemy3Alive[i] = -1;
        break;
    }
    default:
        break;
    }
}

void UpdateShellWalkers() {
    bool running = IsRunningFrame();
    for (int i = 0; i < enemy3Count; i++) {
        if (enemy3Alive[i] != 1) continue;
        if (running) {
            if (enemy3State[i] != BREAKING) TerrainStep(i);
            PlayerTests(i);
            if (enemy3State[i] != BREAKING) ContactsWithOtherWalkers(i);
            BreakWhenStruck(i);
            enemy3AnimTimer[i] += 1;
            if (enemy3AnimTimer[i] == 6) {
                enemy3AnimTimer[i] = 0;
                enemy3Frame[i] += 1;
                if (enemy3Frame[i] >= 3) enemy3Frame[i] = 0;
            }
        }
        DrawWalker(i, running);
    }
}
