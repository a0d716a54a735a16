#include "stage/sea_urchin.h"
#include "stage/invincibility.h"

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

constexpr int URCHIN_STOMP_DAMAGE = 75;
constexpr int URCHIN_FIREBALL_DAMAGE = 12;
constexpr int HITS_BEFORE_BOUNCE = 10;

// Each spine's place relative to the body and its flight, calm and angry,
// numbered clockwise from the top.
static const float spineOffsetX[BOSS2_SPINES] = {48, 96, 120, 96, 48, 0, -24, 0};
// The body is 128 pixels wide and a spine 32, so 48 centres a spine on a side: 48 + 16 = 64.
static const float spineOffsetY[BOSS2_SPINES] = {-24, 0, 48, 96, 120, 96, 48, 0};
// boss2Angry is the row index itself and must stay 0 or 1. Diagonal spines take half the straight
// speed on each axis: 3.5 and 3.5 against 7 when calm.
static const float spineSpeedX[2][BOSS2_SPINES] = {{0, 3.5f, 7, 3.5f, 0, -3.5f, -7, -3.5f},
                                                   {0, 5, 10, 5, 0, -5, -10, -5}};
static const float spineSpeedY[2][BOSS2_SPINES] = {{-7, -3.5f, 0, 3.5f, 7, 3.5f, 0, -3.5f},
                                                   {-10, -5, 0, 5, 10, 5, 0, -5}};

// Flight and sinking also stop once the stage is being cleared; the bounce, hold and reload timers
// ask only BossGameRuns.
static bool VolleyRuns() { return BossGameRuns() && clearState == CLEAR_NONE; }

static void PlaceSpinesAtTheirOffsets() {
    for (int k = 0; k < BOSS2_SPINES; k++) {
        boss2SpineX[k] = boss2X + spineOffsetX[k];
        boss2SpineY[k] = boss2Y + spineOffsetY[k];
    }
}

// Sets speeds only. The flight starts from wherever the spines were last placed: around the body
// after the hold, at its centre after the reload.
static void LaunchSpines() {
    for (int k = 0; k < BOSS2_SPINES; k++) {
        boss2SpineVelX[k] = spineSpeedX[boss2Angry][k];
        boss2SpineVelY[k] = spineSpeedY[boss2Angry][k];
    }
}

static void MoveSpines() {
    for (int k = 0; k < BOSS2_SPINES; k++) {
        boss2SpineX[k] += boss2SpineVelX[k];
        boss2SpineY[k] += boss2SpineVelY[k];
    }
}

static void DrawSpines() {
    int rowY = boss2Angry == 1 ? 192 : 128;
    for (int k = 0; k < BOSS2_SPINES; k++) {
        // The eight pictures lie in two rows of four: calm spine 5 is column 1 of the second row,
        // at 384 + 32 = 416 and 128 + 32 = 160.
        DrawRectGraph(static_cast<int>(boss2SpineX[k] + scrollX), static_cast<int>(boss2SpineY[k] + scrollY),
                      384 + 32 * (k % 4), rowY + 32 * (k / 4), 32, 32, textureHandles[TEX_BOSS2], TRUE, FALSE);
    }
}

static void StandStill() { boss2VelX = boss2VelY = 0.0f; }

// One lap of the screen, counter-clockwise; a turn runs the next side's step
// at once, except at the end of the lap.
static void Circle(float sx, float sy) {
    float slow = boss2Angry == 1 ? 4.0f : 2.0f;
    float fast = boss2Angry == 1 ? 5.0f : 3.0f;
    if (boss2State == URCHIN_UP_RIGHT_SIDE) {
        boss2VelX = 0.0f;
        boss2VelY = -slow;
        // The limits are screen positions and sy is fixed for the call. At sy 138 the climb ends,
        // and the next block replaces the upward speed with the leftward one before the body
        // moves.
        if (sy < 140) boss2State = URCHIN_LEFT_ALONG_TOP;
    }
    if (boss2State == URCHIN_LEFT_ALONG_TOP) {
        boss2VelX = -fast;
        boss2VelY = 0.0f;
        if (sx < 70) boss2State = URCHIN_DOWN_LEFT_SIDE;
    }
    if (boss2State == URCHIN_DOWN_LEFT_SIDE) {
        boss2VelX = 0.0f;
        boss2VelY = slow;
        if (sy > 288) boss2State = URCHIN_RIGHT_ALONG_BOTTOM;
    }
    if (boss2State == URCHIN_RIGHT_ALONG_BOTTOM) {
        boss2VelX = fast;
        boss2VelY = 0.0f;
        // The block for the right side has already been passed, so this call still ends with the
        // rightward speed and the climb begins in the next one.
        if (sx > 440) boss2State = URCHIN_UP_RIGHT_SIDE;
    }
}

static void StepState() {
    float sx = boss2X + scrollX;
    float sy = boss2Y + scrollY;
    if (boss2State == URCHIN_ASLEEP) {
        if (!BossGameRuns() || !PlayerInWakeBox(boss2X, boss2Y, URCHIN_WAKE_BOX)) return;
        SwitchToBossMusic();
        boss2State = URCHIN_UP_RIGHT_SIDE;
        cameraFollow = 0;
    }
    if (boss2State >= URCHIN_UP_RIGHT_SIDE && boss2State <= URCHIN_RIGHT_ALONG_BOTTOM) {
        Circle(sx, sy);
        return;
    }
    if (boss2State == URCHIN_BOUNCING) {
        float speed = boss2Angry == 1 ? 4.0f : 2.0f;
        if (sy < 160) boss2VelY = speed;
        if (sy > 288) boss2VelY = -speed;
        if (sx < 40) boss2VelX = speed;
        if (sx > 480) boss2VelX = -speed;
        if (BossGameRuns()) {
            boss2Timer -= 1;
            if (boss2Timer == 0) {
                boss2State = URCHIN_HOLDING;
                boss2Timer = boss2Angry == 1 ? 60 : 120;
            }
        }
        PlaceSpinesAtTheirOffsets();
        DrawSpines();
        if (boss2State != URCHIN_HOLDING) return;
    }
    if (boss2State == URCHIN_HOLDING) {
        PlaceSpinesAtTheirOffsets();
        if (BossGameRuns()) {
            boss2Timer -= 1;
            if (boss2Timer == 0) {
                PlayAttackSound();
                boss2State = URCHIN_VOLLEY;
                LaunchSpines();
                boss2Timer = boss2Angry == 1 ? 90 : 120;
            }
        }
        // In the call of the launch the spines show at their places and one step out.
        DrawSpines();
        StandStill();
        if (boss2State != URCHIN_VOLLEY) return;
    }
    if (boss2State == URCHIN_VOLLEY) {
        if (VolleyRuns()) {
            boss2Timer -= 1;
            if (boss2Timer == 0) {
                if (boss2Angry == 1) {
                    boss2State = URCHIN_RELOADING;
                    boss2Timer = 64;
                } else {
                    boss2State = URCHIN_UP_RIGHT_SIDE;
                }
            }
            MoveSpines();
        }
        DrawSpines();
        StandStill();
        if (boss2State != URCHIN_RELOADING) return;
    }
    if (boss2State == URCHIN_RELOADING) {
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = boss2X + 48;
            boss2SpineY[k] = boss2Y + 48;
        }
        if (BossGameRuns()) {
            boss2Timer -= 1;
            if (boss2Timer == 0) {
                boss2State = URCHIN_SECOND_VOLLEY;
                LaunchSpines();
                boss2Timer = 0;
            }
        }
        DrawSpines();
        StandStill();
        if (boss2State != URCHIN_SECOND_VOLLEY) return;
    }
    if (boss2State == URCHIN_SECOND_VOLLEY) {
        if (VolleyRuns()) {
            boss2Timer += 1;
            if (boss2Timer == 50) PlayAttackSound();
            if (boss2Timer == 200) boss2State = URCHIN_UP_RIGHT_SIDE;
            // The spines burst out for 7 calls, wait, and fly from the 51st on.
            if (boss2Timer <= 7 || boss2Timer > 50) MoveSpines();
        }
        DrawSpines();
        StandStill();
        return;
    }
    if (boss2State == URCHIN_SINKING && VolleyRuns()) {
        boss2VelY += 0.6f;
        boss2VelX = 0.0f;
        if (boss2VelY > 4.5f) boss2VelY = 4.5f;
        if (boss2Y > mapHeight * 32) boss2Active = -1;
    }
}

static void TouchThePlayer() {
    float x = boss2X;
    float y = boss2Y;
    bool overTheBody = x - 8 < playerX && playerX < x + 104;
    bool vulnerable = playerInvincible == 0 && boss2Hurt == 0 && BossGameRuns();
    // The player is 64 pixels tall, so this band means feet between 16 and 24 pixels below the
    // body's top edge.
    if (overTheBody && y - 48 < playerY && playerY < y - 40) {
        if (playerVelY > 0 && boss2Hurt == 0 && boss2State <= URCHIN_RIGHT_ALONG_BOTTOM) {
            boss2Hp -= URCHIN_STOMP_DAMAGE;
            boss2Hurt = 1;
            boss2HurtTimer = 120;
            playerVelY = -4.0f;
            // Fills the counter in one go, so the bounce starts as soon as the hurt time is over,
            // however few fireballs have hit.
            boss2HitCount = HITS_BEFORE_BOUNCE;
        } else if (playerVelY < 0 && vulnerable) {
            // Jumping up into its top hurts; standing there does not.
            ApplyDamageRule();
        }
    }
    // Worked out again because the block above may have changed the flags: a stomp has just set
    // boss2Hurt, which keeps the body and the spines from hurting the player in the same frame.
    vulnerable = playerInvincible == 0 && boss2Hurt == 0 && BossGameRuns();
    if (overTheBody && y - 40 < playerY && playerY < y + 104 && vulnerable) ApplyDamageRule();
    if (boss2State < URCHIN_UP_RIGHT_SIDE) return;
    // Spines hurt wherever they lie, drawn or not.
    for (int k = 0; k < BOSS2_SPINES; k++) {
        // Read afresh for each spine, since a damage call earlier in the loop can change the
        // flags.
        vulnerable = playerInvincible == 0 && boss2Hurt == 0 && BossGameRuns();
        float spineX = boss2SpineX[k];
        float spineY = boss2SpineY[k];
        if (spineX - 28 < playerX && playerX < spineX + 28 && spineY - 60 < playerY && playerY < spineY + 28 &&
            vulnerable) {
            ApplyDamageRule();
        }
    }
}

static void BodyCell(int& srcX, int& srcY) {
    bool circling = boss2State >= URCHIN_UP_RIGHT_SIDE && boss2State <= URCHIN_RIGHT_ALONG_BOTTOM;
    srcY = boss2Angry == 1 ? 128 : 0;
    if (boss2State == URCHIN_ASLEEP) srcX = 384;
    else if (circling) srcX = boss2Hurt == 1 ? 256 : 0;
    else if (boss2State == URCHIN_SINKING) srcX = 256;
    else srcX = 128;
}

void UpdateSeaUrchin() {
    StepState();
    TouchThePlayer();
    // Called in every state, but the count costs strength only on the lap. There, three fireballs
    // take 36 points and add 3 to the hit count.
    int absorbed = AbsorbFireballs(boss2X - 28, boss2X + 120, boss2Y - 28, boss2Y + 120);
    if (boss2State >= URCHIN_UP_RIGHT_SIDE && boss2State <= URCHIN_RIGHT_ALONG_BOTTOM) {
        boss2Hp -= URCHIN_FIREBALL_DAMAGE * absorbed;
        boss2HitCount += absorbed;
    }
    // Ten counted hits or a stomp start the bounce once the stun is over.
    if (boss2HitCount >= HITS_BEFORE_BOUNCE && boss2State <= URCHIN_RIGHT_ALONG_BOTTOM && boss2Hurt == 0) {
        boss2State = URCHIN_BOUNCING;
        float speed = boss2Angry == 1 ? -4.0f : -2.0f;
        boss2VelX = boss2VelY = speed;
        boss2Timer = 480;
        boss2HitCount = 0;
    }
    // The shown ratio is the bar's, a frame behind and draining step by step.
    if (boss2HpRatio <= 0.5f) boss2Angry = 1;
    // Tested after the bounce, so sinking wins when both fall in one frame. The state test lets it
    // begin from any earlier phase, but only once.
    if (boss2HpRatio <= 0.0f && boss2State <= URCHIN_SECOND_VOLLEY) boss2State = URCHIN_SINKING;
    CountDownHurt(boss2Hurt, boss2HurtTimer);
    SetHurtFlash(boss2Hurt, boss2HurtTimer);
    int srcX, srcY;
    BodyCell(srcX, srcY);
    DrawRectGraph(static_cast<int>(boss2X + scrollX), static_cast<int>(boss2Y + scrollY), srcX, srcY, 128, 128,
                  textureHandles[TEX_BOSS2], TRUE, FALSE);
    // A hurt boss stands still, yet StepState goes on choosing its speeds, so it moves off with
    // the latest ones when the hurt time ends.
    if (boss2Hurt == 0 && BossGameRuns()) {
        boss2X += boss2VelX;
        boss2Y += boss2VelY;
    }
}
