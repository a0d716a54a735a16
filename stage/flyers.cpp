#include "stage/flyers.h"

#include <cmath>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/enemy_terrain.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

float enemy6X[MAX_ENEMIES_PER_KIND], enemy6Y[MAX_ENEMIES_PER_KIND], enemy6VelX[MAX_ENEMIES_PER_KIND];
float enemy6VelY[MAX_ENEMIES_PER_KIND], enemy6Phase[MAX_ENEMIES_PER_KIND];
int enemy6Alive[MAX_ENEMIES_PER_KIND];
int enemy6Count = 0;

float enemy7X[MAX_ENEMIES_PER_KIND], enemy7Y[MAX_ENEMIES_PER_KIND], enemy7HomeY[MAX_ENEMIES_PER_KIND];
float enemy7VelX[MAX_ENEMIES_PER_KIND], enemy7VelY[MAX_ENEMIES_PER_KIND];
int enemy7Column[MAX_ENEMIES_PER_KIND], enemy7Row[MAX_ENEMIES_PER_KIND], enemy7State[MAX_ENEMIES_PER_KIND];
int enemy7WaitTimer[MAX_ENEMIES_PER_KIND], enemy7Alive[MAX_ENEMIES_PER_KIND];
int enemy7Count = 0;

float enemy8X[MAX_ENEMIES_PER_KIND], enemy8Y[MAX_ENEMIES_PER_KIND], enemy8VelX[MAX_ENEMIES_PER_KIND];
float enemy8VelY[MAX_ENEMIES_PER_KIND], enemy8Phase[MAX_ENEMIES_PER_KIND];
int enemy8Frame[MAX_ENEMIES_PER_KIND], enemy8AnimTimer[MAX_ENEMIES_PER_KIND], enemy8FireTimer[MAX_ENEMIES_PER_KIND];
int enemy8Alive[MAX_ENEMIES_PER_KIND];
int enemy8ShotActive[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotFrame[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
int enemy8ShotAnimTimer[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
float enemy8ShotX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
float enemy8ShotAngle[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
float enemy8ShotVelX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotVelY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
int enemy8Count = 0;

constexpr float PHASE_STEP = 0.05f;
constexpr int JUMPER_RISING = 0;
constexpr int JUMPER_FALLING = 1;
constexpr int JUMPER_WAITING = 2;
constexpr int JUMPER_WAIT_FRAMES = 40;
constexpr float JUMPER_SPEED = 6.0f;
constexpr int VOLLEY_INTERVAL = 240;

static void ScreenPosition(float x, float y, int& screenX, int& screenY) {
    screenX = static_cast<int>(x + scrollX);
    screenY = static_cast<int>(y + scrollY);
}

// ---- Kind 6 ---------------------------------------------------------------------

void UpdateSlowingFlyers() {
    bool running = IsRunningFrame();
    for (int i = 0; i < enemy6Count; i++) {
        if (enemy6Alive[i] != 1) continue;
        if (running) {
            // The sines give speeds, not positions. One turn of t takes 2 pi / 0.05, about 126
            // frames, in which the flyer swings sideways once over about 240 px and bobs four
            // times by about 35 px.
            float t = enemy6Phase[i];
            enemy6VelX[i] = 6.0f * sinf(t);
            float vy = 3.5f * sinf(4.0f * t);
            enemy6X[i] += enemy6VelX[i];
            enemy6Y[i] += vy;
            enemy6Phase[i] = t + PHASE_STEP;
            float x = enemy6X[i];
            float y = enemy6Y[i];
            // No invincibility test: it slows and strips even a blinking player.
            if (playerX >= x - 24 && playerX <= x + 56 && playerY >= y - 56 && playerY <= y + 48) {
                if (barrierActive == 1) {
                    ApplyBarrierHit();
                } else if (barrierActive == 0 && playerSlowed == 0) {
                    // This flag also guards against repeats: while the player stays slowed,
                    // further contact takes nothing and does not restart the sound.
                    playerSlowed = 1;
                    hasFirePower = 0;
                    hasJumpItem = 0;
                    playerCaught = 0;
                    PlaySoundEffect(SOUND_DAMAGE);
                }
                // A barrier switched off here has still absorbed this frame's contact; the slowing
                // can follow in the next running frame at the earliest.
                if (barrierHits == -1) barrierActive = 0;
            }
        }
        int sx, sy;
        ScreenPosition(enemy6X[i], enemy6Y[i], sx, sy);
        // The speed is kept from the last running frame, so the flyer faces the same way through a
        // pause.
        DrawRectGraph(sx, sy, 0, 0, 64, 64, textureHandles[TEX_ENEMY6], TRUE, enemy6VelX[i] < 0 ? FALSE : TRUE);
    }
}

// ---- Kind 7 ---------------------------------------------------------------------

static bool HeadInSolidCell(float x, float y) {
    // Only the lower half of a cell counts. For a cell in row 3 the head must lie between y 112
    // and 128, a band of 16 px that a rise of 6 px a frame cannot jump over.
    int column = static_cast<int>(x / 32);
    int row = static_cast<int>(y / 32);
    if (row >= mapHeight) return false;
    for (int k = row; k <= row + 1 && k < mapHeight; k++) {
        for (int j = column; j <= column + 1 && j < mapWidth; j++) {
            if (IsEnemySolidCell(j, k) && j * 32 - 26 < x && x < j * 32 + 26 && k * 32 + 16 < y && y < k * 32 + 32) {
                return true;
            }
        }
    }
    return false;
}

// The three state tests run in sequence, so a change takes effect in the same frame: a jumper that
// meets a ceiling already moves down, and one that lands already spends the first of its 40
// waiting frames. Only the step from waiting to rising takes hold a frame later.
void UpdateJumpers() {
    bool running = IsRunningFrame();
    for (int i = 0; i < enemy7Count; i++) {
        if (enemy7Alive[i] != 1) continue;
        if (running) {
            if (enemy7State[i] == JUMPER_RISING) {
                enemy7VelY[i] = -JUMPER_SPEED;
                if (HeadInSolidCell(enemy7X[i], enemy7Y[i])) enemy7State[i] = JUMPER_FALLING;
                // The height follows the player, not the home. With playerY at 400 the jumper
                // climbs on at y 208 and turns at 202, the first position more than 192 px above
                // him.
                if (playerY - 192 > enemy7Y[i]) enemy7State[i] = JUMPER_FALLING;
            }
            if (enemy7State[i] == JUMPER_FALLING) {
                // The way down tests no terrain; only the home height ends it.
                enemy7VelY[i] = JUMPER_SPEED;
                // Tested before this frame's move: it lands one frame after passing home.
                if (enemy7Y[i] > enemy7HomeY[i]) {
                    enemy7Y[i] = enemy7HomeY[i];
                    enemy7State[i] = JUMPER_WAITING;
                    enemy7WaitTimer[i] = JUMPER_WAIT_FRAMES;
                }
            }
            if (enemy7State[i] == JUMPER_WAITING) {
                enemy7WaitTimer[i] -= 1;
                enemy7VelX[i] = 0.0f;
                enemy7VelY[i] = 0.0f;
                if (enemy7WaitTimer[i] <= 0) enemy7State[i] = JUMPER_RISING;
            }
            // Hidden at home it still hurts whoever stands on the spot.
            float x = enemy7X[i];
            float y = enemy7Y[i];
            if (playerX > x - 26 && playerX < x + 26 && playerY > y - 58 && playerY < y + 26 && playerInvincible == 0) {
                ApplyDamageRule();
            }
            enemy7X[i] += enemy7VelX[i];
            enemy7Y[i] += enemy7VelY[i];
        }
        if (enemy7State[i] == JUMPER_RISING || enemy7State[i] == JUMPER_FALLING) {
            int sx, sy;
            ScreenPosition(enemy7X[i], enemy7Y[i], sx, sy);
            // In the frame the wait ends the state is already rising but the speed is still 0, so
            // the jumper shows at home with the second picture.
            DrawRectGraph(sx, sy, enemy7VelY[i] < 0 ? 0 : 32, 0, 32, 32, textureHandles[TEX_ENEMY7], TRUE, FALSE);
        }
    }
}

// ---- Kind 8 ---------------------------------------------------------------------

static bool ShotMeetsSolidCell(float sx, float sy) {
    int column = static_cast<int>(sx / 32);
    int row = static_cast<int>(sy / 32);
    if (row >= mapHeight) return false;
    for (int k = row; k <= row + 1 && k < mapHeight; k++) {
        for (int j = column; j <= column + 1 && j < mapWidth; j++) {
            if (IsEnemySolidCell(j, k) && j * 32 - 32 < sx && sx < j * 32 + 32 && k * 32 - 32 < sy &&
                sy < k * 32 + 32) {
                return true;
            }
        }
    }
    return false;
}

static void FireVolleyWhenDue(int i) {
    // The match is exact. If the count passes 240 while a shot is still flying, nothing fires
    // until a shot ends and StepShots sets the count back to 0. The next volley thus comes 240
    // running frames after the last shot's end.
    if (enemy8FireTimer[i] != VOLLEY_INTERVAL) return;
    for (int k = 0; k < ENEMY8_SHOTS; k++) {
        if (enemy8ShotActive[i][k] != 0) return;
    }
    float sx = enemy8X[i] + 32;
    float sy = enemy8Y[i] + 32;
    float angle = atan2f(playerY - sy, playerX - sx);
    // Five shots along one line, spreading out as they fly.
    const float speeds[ENEMY8_SHOTS] = {3.0f, 3.2f, 3.4f, 3.6f, 3.8f};
    for (int k = 0; k < ENEMY8_SHOTS; k++) {
        // After 60 frames the slowest shot is 180 px out and the fastest 228 px, so the line is
        // then 48 px long.
        enemy8ShotActive[i][k] = 1;
        enemy8ShotX[i][k] = sx;
        enemy8ShotY[i][k] = sy;
        enemy8ShotVelX[i][k] = cosf(angle) * speeds[k];
        enemy8ShotVelY[i][k] = sinf(angle) * speeds[k];
    }
    enemy8FireTimer[i] = 0;
}

static void StepShots(int i, bool running) {
    for (int k = 0; k < ENEMY8_SHOTS; k++) {
        if (enemy8ShotActive[i][k] != 1) continue;
        if (running) {
            enemy8ShotX[i][k] += enemy8ShotVelX[i][k];
            enemy8ShotY[i][k] += enemy8ShotVelY[i][k];
        }
        // Taken after the move and used to the end of the pass, so a shot that meets a wall is
        // still drawn there once. Hitting the player does not free it.
        float sx = enemy8ShotX[i][k];
        float sy = enemy8ShotY[i][k];
        if (playerX > sx - 28 && playerX < sx + 28 && playerY > sy - 28 && playerY < sy + 28 && playerInvincible == 0) {
            ApplyDamageRule();
        }
        // A wall is the only end of a shot; one that leaves the map keeps its
        // slot, and no further volley comes.
        if (ShotMeetsSolidCell(sx, sy)) {
            enemy8ShotActive[i][k] = 0;
            enemy8FireTimer[i] = 0;
        }
        if (running) {
            enemy8ShotAnimTimer[i][k] += 1;
            if (enemy8ShotAnimTimer[i][k] > 2) {
                enemy8ShotFrame[i][k] += 1;
                enemy8ShotAnimTimer[i][k] = 0;
            }
            if (enemy8ShotFrame[i][k] > 4) enemy8ShotFrame[i][k] = 0;
        }
        SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
        // The shot's five pictures follow the body's nine in the same texture: 9 * 96 = 864 = 27 *
        // 32.
        DrawRectGraph(static_cast<int>(sx + scrollX), static_cast<int>(sy + scrollY), (enemy8ShotFrame[i][k] + 27) * 32,
                      0, 32, 32, textureHandles[TEX_ENEMY8], TRUE, FALSE);
    }
}

void UpdateBigFlyers() {
    bool running = IsRunningFrame();
    for (int i = 0; i < enemy8Count; i++) {
        if (enemy8Alive[i] != 1) continue;
        float t = enemy8Phase[i];
        if (running) {
            enemy8X[i] += 6.0f * sinf(t);
            enemy8Y[i] += 3.0f * sinf(2.0f * t);
        }
        // The body and its shots hurt in every frame, paused or not.
        float x = enemy8X[i];
        float y = enemy8Y[i];
        if (playerX > x - 26 && playerX < x + 90 && playerY > y - 28 && playerY < y + 58 && playerInvincible == 0) {
            ApplyDamageRule();
        }
        if (running) {
            enemy8FireTimer[i] += 1;
            enemy8Phase[i] = t + PHASE_STEP;
        }
        // Firing comes before StepShots, so a new volley already moves in the frame it is fired.
        FireVolleyWhenDue(i);
        StepShots(i, running);
        if (running) {
            enemy8AnimTimer[i] += 1;
            if (enemy8AnimTimer[i] > 4) {
                enemy8Frame[i] += 1;
                enemy8AnimTimer[i] = 0;
            }
            if (enemy8Frame[i] > 8) enemy8Frame[i] = 0;
        }
        // StepShots leaves additive blending on; without this reset the body and whatever is drawn
        // next would be blended too.
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        int sx, sy;
        ScreenPosition(x, y, sx, sy);
        DrawRectGraph(sx, sy, enemy8Frame[i] * 96, 0, 96, 64, textureHandles[TEX_ENEMY8], TRUE, FALSE);
    }
}
