#include "stage/fireballs.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

int fireballActive[FIREBALL_SLOTS];
int fireballLife[FIREBALL_SLOTS];
float fireballX[FIREBALL_SLOTS], fireballY[FIREBALL_SLOTS];
float fireballVelX[FIREBALL_SLOTS], fireballVelY[FIREBALL_SLOTS];
int maxFireballs = 8;
int fireKeyWasDown = 0;

namespace {

// Counted down in running frames only, so a pause does not shorten a ball's flight.
constexpr int FIREBALL_LIFE = 120;
constexpr float THROW_SPEED = 4.0f;
constexpr float GRAVITY = 0.2f;
constexpr float FASTEST_FALL = 4.0f;
constexpr float FASTEST_FLIGHT = 6.0f;

bool FireInputDown() {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(KEY_INPUT_X) == 1;
    padState = GetJoypadInputState(DX_INPUT_PAD1);
    return (padState & PAD_INPUT_2) != 0;
}

void ThrowOnFreshPress() {
    bool down = FireInputDown();
    if (down && fireKeyWasDown == 0 && hasFirePower == 1 && IsRunningFrame() && warpState == WARP_NONE &&
        playerInvincible == 0) {
        // With every usable slot in flight the press is lost.
        for (int i = 0; i < maxFireballs; i++) {
            if (fireballActive[i] != 0) continue;
            fireballX[i] = playerX;
            fireballY[i] = playerY + 12;
            fireballVelX[i] = playerFacing == 0 ? playerVelX + THROW_SPEED : playerVelX - THROW_SPEED;
            fireballVelY[i] = 0.0f;
            fireballActive[i] = 1;
            fireballLife[i] = FIREBALL_LIFE;
            PlaySoundEffect(SOUND_HAMMER);
            break;
        }
    }
    fireKeyWasDown = inputDevice == INPUT_KEYBOARD ? CheckHitKey(KEY_INPUT_X) == 1 : down;
}

float Clamp(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Codes 122 to 124 stop a fireball but are not in IsEnemySolidCode; the other ranges agree.
// BREAKABLE_BLOCK must stay out of this set, or CollideWithTerrain would bounce the ball and never
// reach the branch that removes the block.
bool SolidForFireballs(int code) {
    return (code >= 2 && code <= 7) || (code >= 12 && code <= 111) || (code >= 119 && code <= 124) ||
           (code >= 132 && code <= 163);
}

// The four windows around cell (c, r) in which a ball counts as touching it.
bool OnTop(float x, float y, float cx, float cy) { return cx - 28 < x && x < cx + 28 && cy - 32 < y && y < cy - 24; }
bool Below(float x, float y, float cx, float cy) { return cx - 28 < x && x < cx + 28 && cy + 24 < y && y < cy + 32; }
bool LeftOf(float x, float y, float cx, float cy) { return cx - 32 < x && x < cx - 24 && cy - 28 < y && y < cy + 28; }
bool RightOf(float x, float y, float cx, float cy) { return cx + 24 < x && x < cx + 32 && cy - 28 < y && y < cy + 28; }

// The windows are 8 px deep with strict bounds. For a cell at cy 128, a ball at y 100 lies between
// 96 and 104, so it is put at 96 and sent up. At exactly 96 it is outside the window again and is
// not bounced twice.
void BounceOffCell(int i, float cx, float cy) {
    // Each test sees the position the earlier ones left.
    if (OnTop(fireballX[i], fireballY[i], cx, cy)) {
        // With GRAVITY taking off 0.2 a frame, this lifts the ball about 42 px in 20 frames.
        fireballVelY[i] = -4.0f;
        fireballY[i] = cy - 32;
    }
    if (Below(fireballX[i], fireballY[i], cx, cy)) {
        fireballVelY[i] = 2.5f;
        fireballY[i] = cy + 32;
    }
    if (LeftOf(fireballX[i], fireballY[i], cx, cy)) {
        fireballVelX[i] = -4.0f;
        fireballX[i] = cx - 32;
    }
    if (RightOf(fireballX[i], fireballY[i], cx, cy)) {
        fireballVelX[i] = 4.0f;
        fireballX[i] = cx + 32;
    }
}

void CollideWithTerrain(int i) {
    int column = static_cast<int>(fireballX[i] / 32), row = static_cast<int>(fireballY[i] / 32);
    for (int r = row; r <= row + 1; r++) {
        for (int c = column; c <= column + 1; c++) {
            int code = MapCellAt(c, r, 0);
            float cx = static_cast<float>(c * 32), cy = static_cast<float>(r * 32);
            if (SolidForFireballs(code)) {
                BounceOffCell(i, cx, cy);
            } else if (code == BREAKABLE_BLOCK) {
                // Read afresh, since a solid cell earlier in the loop may have moved the ball. The
                // loop goes on after a hit, so one ball can remove two neighbouring blocks in a
                // frame.
                float x = fireballX[i], y = fireballY[i];
                if (OnTop(x, y, cx, cy) || Below(x, y, cx, cy) || LeftOf(x, y, cx, cy) || RightOf(x, y, cx, cy)) {
                    fireballActive[i] = 0;
                    // Gone for the rest of the stage: nothing is drawn there and the player passes.
                    tileMap[c][r][0] = 0;
                }
            }
        }
    }
}

void FlyFireball(int i) {
    if (IsRunningFrame()) {
        fireballX[i] += fireballVelX[i];
        fireballLife[i] -= 1;
        fireballY[i] += fireballVelY[i];
        fireballVelY[i] += GRAVITY;
    }
    // The limits come after the motion: a throw at run speed moves 9 px in its first frame.
    fireballVelY[i] = Clamp(fireballVelY[i], -FASTEST_FALL, FASTEST_FALL);
    fireballVelX[i] = Clamp(fireballVelX[i], -FASTEST_FLIGHT, FASTEST_FLIGHT);
    // The map's edges turn it back without moving it back.
    if (fireballX[i] < 0) fireballVelX[i] = 6.0f;
    if (fireballX[i] > mapWidth * 32 - 32) fireballVelX[i] = -6.0f;
    if (fireballY[i] < 0) fireballVelY[i] = 3.6f;
    if (fireballY[i] > mapHeight * 32 - 32) fireballVelY[i] = -3.6f;
    CollideWithTerrain(i);
    if (fireballLife[i] == 0) fireballActive[i] = 0;
    // A ball freed just above is still drawn this once; UpdateFireballs skips its slot from the
    // next frame on.
    DrawRectGraph(static_cast<int>(fireballX[i] + scrollX), static_cast<int>(fireballY[i] + scrollY), 32, 0, 32, 32,
                  textureHandles[TEX_ITEM], TRUE, FALSE);
}

}  // namespace

void UpdateFireballs() {
    ThrowOnFreshPress();
    // Without the fire power the fireballs in flight wait unseen in their
    // slots and fly on when it returns.
    if (hasFirePower != 1) return;
    for (int i = 0; i < maxFireballs; i++) {
        if (fireballActive[i] == 1) FlyFireball(i);
    }
}
