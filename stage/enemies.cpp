#include "stage/enemies.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/shell_walker.h"
#include "stage/stage_table.h"

// Parallel arrays: one index describes one marker, and only the first routeMarkerCount entries are
// read.
int routeMarkerX[MAX_ROUTE_MARKERS], routeMarkerY[MAX_ROUTE_MARKERS];
int routeMarkerCode[MAX_ROUTE_MARKERS];
int routeMarkerCount = 0;

// Here too one index is one enemy across all arrays of its kind. Dead enemies keep their slot and
// are skipped by their alive or state value, so indices stay stable.
int enemy1X[MAX_ENEMIES_PER_KIND], enemy1Y[MAX_ENEMIES_PER_KIND], enemy1VelX[MAX_ENEMIES_PER_KIND];
int enemy1VelY[MAX_ENEMIES_PER_KIND], enemy1Direction[MAX_ENEMIES_PER_KIND], enemy1Speed[MAX_ENEMIES_PER_KIND];
int enemy1Frame[MAX_ENEMIES_PER_KIND], enemy1AnimTimer[MAX_ENEMIES_PER_KIND], enemy1Alive[MAX_ENEMIES_PER_KIND];
int enemy1Count = 0;
int enemy4X[MAX_ENEMIES_PER_KIND], enemy4Y[MAX_ENEMIES_PER_KIND], enemy4VelX[MAX_ENEMIES_PER_KIND];
int enemy4VelY[MAX_ENEMIES_PER_KIND], enemy4Direction[MAX_ENEMIES_PER_KIND], enemy4Speed[MAX_ENEMIES_PER_KIND];
int enemy4Frame[MAX_ENEMIES_PER_KIND], enemy4AnimTimer[MAX_ENEMIES_PER_KIND], enemy4State[MAX_ENEMIES_PER_KIND];
int enemy4Count = 0;
int enemy5X[MAX_ENEMIES_PER_KIND], enemy5Y[MAX_ENEMIES_PER_KIND], enemy5VelX[MAX_ENEMIES_PER_KIND];
int enemy5VelY[MAX_ENEMIES_PER_KIND], enemy5Direction[MAX_ENEMIES_PER_KIND], enemy5Speed[MAX_ENEMIES_PER_KIND];
int enemy5Frame[MAX_ENEMIES_PER_KIND], enemy5AnimTimer[MAX_ENEMIES_PER_KIND], enemy5Alive[MAX_ENEMIES_PER_KIND];
int enemy5Count = 0;

namespace {

constexpr int FRAMES_PER_CELL = 6;
constexpr int KNOCK_SPEED_X = 9;
constexpr int KNOCK_SPEED_Y = -6;

bool PlayerTouches(int x, int y) {
    return InEnemyTouchBox(playerX, playerY, static_cast<float>(x), static_cast<float>(y));
}

// A marker turns or re-speeds a follower only when its corner lies exactly on
// the marker's; spawn cells and markers sit on the 32-pixel grid and every
// speed divides 32, so no marker on the path is ever skipped.
void ApplyRouteMarkers(int x, int y, int& direction, int& speed) {
    for (int m = 0; m < routeMarkerCount; m++) {
        if (routeMarkerX[m] == x && routeMarkerY[m] == y) ApplyRouteMarker(routeMarkerCode[m], direction, speed);
    }
}

void FollowRoute(int& x, int& y, int& velX, int& velY, int& direction, int& speed) {
    ApplyRouteMarkers(x, y, direction, speed);
    RouteVelocity(direction, speed, velX, velY);
    x = MoveUnlessFarAway(x, velX);
    y = MoveUnlessFarAway(y, velY);
}

void Animate(int& timer, int& frame) {
    timer += 1;
    if (timer >= FRAMES_PER_CELL) {
        timer = 0;
        frame += 1;
        if (frame > 3) frame = 0;
    }
}

void DrawEnemyCell(int x, int y, int frame, int sheet, int mirror) {
    // Adding the scroll offset turns a map position into a screen position, and the cast drops the
    // fraction: x 400 with scrollX -100.5 draws at 299.
    DrawRectGraph(static_cast<int>(static_cast<float>(x) + scrollX), static_cast<int>(static_cast<float>(y) + scrollY),
                  frame * 32, 0, 32, 32, textureHandles[sheet], TRUE, mirror);
}

// The sheet faces left; a follower without horizontal motion looks at the player.
void DrawKnockableFollower(int i) {
    int mirror;
    if (enemy4VelX[i] < 0) mirror = FALSE;
    else if (enemy4VelX[i] > 0) mirror = TRUE;
    else mirror = playerX > static_cast<float>(enemy4X[i]) ? TRUE : FALSE;
    DrawEnemyCell(enemy4X[i], enemy4Y[i], enemy4Frame[i], TEX_ENEMY4, mirror);
}

// Every fireball in the box is used up; the last one decides the side.
bool KnockByFireballs(int i) {
    bool knocked = false;
    for (int j = 0; j < maxFireballs; j++) {
        if (fireballActive[j] != 1) continue;
        float x = static_cast<float>(enemy4X[i]), y = static_cast<float>(enemy4Y[i]);
        // All four bounds are strict, so a fireball exactly 28 pixels away misses.
        bool inBox = fireballX[j] > x - 28 && fireballX[j] < x + 28 && fireballY[j] > y - 28 && fireballY[j] < y + 28;
        if (!inBox) continue;
        if (fireballVelX[j] > 0.0f) {
            enemy4VelX[i] = KNOCK_SPEED_X;
            enemy4State[i] = ENEMY4_KNOCKED_RIGHT;
        } else {
            enemy4VelX[i] = -KNOCK_SPEED_X;
            enemy4State[i] = ENEMY4_KNOCKED_LEFT;
        }
        enemy4VelY[i] = KNOCK_SPEED_Y;
        fireballActive[j] = 0;
        knocked = true;
    }
    return knocked;
}

void StepAliveKnockableFollower(int i) {
    if (IsRunningFrame()) {
        ApplyRouteMarkers(enemy4X[i], enemy4Y[i], enemy4Direction[i], enemy4Speed[i]);
        // A knocked enemy keeps the knock's velocity for its first move.
        if (!KnockByFireballs(i)) RouteVelocity(enemy4Direction[i], enemy4Speed[i], enemy4VelX[i], enemy4VelY[i]);
        enemy4X[i] = MoveUnlessFarAway(enemy4X[i], enemy4VelX[i]);
        enemy4Y[i] = MoveUnlessFarAway(enemy4Y[i], enemy4VelY[i]);
        if (playerInvincible == 0 && PlayerTouches(enemy4X[i], enemy4Y[i])) ApplyDamageRule();
    }
    // It walks in place through pauses, banners and the game over.
    Animate(enemy4AnimTimer[i], enemy4Frame[i]);
    SetDrawBright(255, 255, 255);
    DrawKnockableFollower(i);
}

void StepKnockedFollower(int i) {
    // Outside running frames the knocked enemy hangs where it is but is still drawn.
    if (IsRunningFrame()) {
        enemy4X[i] += enemy4VelX[i];
        enemy4Y[i] += enemy4VelY[i];
        // Leaving by any side ends it, the top included, even though it would fall back. The draw
        // below still shows it once more.
        if (enemy4X[i] > mapWidth * 32 || enemy4X[i] < -32 || enemy4Y[i] > mapHeight * 32 || enemy4Y[i] < -32) {
            enemy4State[i] = ENEMY4_GONE;
        }
        enemy4VelY[i] += 1;
    }
    // The red tint is global drawing state, so it is set back right after the sprite.
    SetDrawBright(255, 63, 63);
    DrawKnockableFollower(i);
    SetDrawBright(255, 255, 255);
}

void Catch() {
    // A raised barrier takes the hit instead, and the player is then neither caught nor made
    // invincible. This function does not test the invincibility itself; its caller must.
    if (barrierActive == 1) {
        ApplyBarrierHit();
        return;
    }
    playerInvincible = 1;
    playerInvincibleTimer = CATCH_INVINCIBLE_FRAMES;
    playerCaught = 1;
    ChangeLife(-1);
    // The player counts the presses that free him on from here.
    escapePressCount = 1;
    PlaySoundEffect(SOUND_DAMAGE);
}

}  // namespace

void ApplyBarrierHit() {
    // With 2 hits left, the first counted hit leaves 1 and a cooldown of 120, the next leaves 0
    // and a cooldown of 45, and the one after that reaches -1 and drops the barrier. Touches
    // during a cooldown cost nothing.
    if (barrierCooldown == 0) {
        barrierHits -= 1;
        if (barrierHits >= 1) barrierCooldown = 120;
        else if (barrierHits == 0) barrierCooldown = 45;
    }
    if (barrierHits == -1) barrierActive = 0;
}

void ApplyDamageRule() {
    if (playerInvincible == 1) return;
    if (barrierActive == 1) {
        ApplyBarrierHit();
        return;
    }
    ChangeLife(-1);
    playerInvincible = 1;
    playerInvincibleTimer = INVINCIBLE_FRAMES;
    PlaySoundEffect(SOUND_DAMAGE);
}

void UpdateHarmlessFollowers() {
    for (int i = 0; i < enemy1Count; i++) {
        if (enemy1Alive[i] != 1) continue;
        // Read once, so that the move and the animation of a slot agree whatever the damage rule
        // changes between them.
        bool running = IsRunningFrame();
        if (running) {
            FollowRoute(enemy1X[i], enemy1Y[i], enemy1VelX[i], enemy1VelY[i], enemy1Direction[i], enemy1Speed[i]);
        }
        // Unlike the others it also hurts while the clear banner runs.
        if (paused == 0 && gameOverState == GAME_OVER_NONE && playerInvincible == 0 &&
            PlayerTouches(enemy1X[i], enemy1Y[i])) {
            ApplyDamageRule();
        }
        if (running) Animate(enemy1AnimTimer[i], enemy1Frame[i]);
        DrawEnemyCell(enemy1X[i], enemy1Y[i], enemy1Frame[i], TEX_ENEMY1, FALSE);
    }
}

void UpdateKnockableFollowers() {
    for (int i = 0; i < enemy4Count; i++) {
        // A follower knocked in this frame also takes its first knocked step in it.
        if (enemy4State[i] == ENEMY4_ALIVE) StepAliveKnockableFollower(i);
        // Tested separately rather than as an else, so a fresh knock to the right moves the enemy
        // 18 pixels right and 12 up in one frame.
        if (enemy4State[i] == ENEMY4_KNOCKED_RIGHT || enemy4State[i] == ENEMY4_KNOCKED_LEFT) StepKnockedFollower(i);
    }
}

void UpdateCatchers() {
    for (int i = 0; i < enemy5Count; i++) {
        if (enemy5Alive[i] != 1) continue;
        if (IsRunningFrame()) {
            FollowRoute(enemy5X[i], enemy5Y[i], enemy5VelX[i], enemy5VelY[i], enemy5Direction[i], enemy5Speed[i]);
            // It goes on along its route; holding him is the player's own state.
            if (PlayerTouches(enemy5X[i], enemy5Y[i]) && playerInvincible == 0 && playerCaught == 0 &&
                escapePressCount == 0) {
                // A non-zero escapePressCount blocks a new catch as well, so Catch setting it to 1
                // shuts out the other catchers until it is back at 0.
                Catch();
            }
            Animate(enemy5AnimTimer[i], enemy5Frame[i]);
        }
        DrawEnemyCell(enemy5X[i], enemy5Y[i], enemy5Frame[i], TEX_ENEMY5, FALSE);
    }
}

void UpdateEnemies() {
    UpdateHarmlessFollowers();
    UpdateHammerThrowers();
    UpdateShellWalkers();
    UpdateKnockableFollowers();
    UpdateCatchers();
    UpdateSlowingFlyers();
    UpdateJumpers();
    UpdateBigFlyers();
    // Brightness is global too; full brightness here keeps any tint left by a kind's step off
    // whatever is drawn next.
    SetDrawBright(255, 255, 255);
}
