#include "stage/lifts.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/pipes.h"
#include "stage/player.h"

int liftX[MAX_LIFTS], liftY[MAX_LIFTS], liftInitX[MAX_LIFTS], liftInitY[MAX_LIFTS];
int liftKind[MAX_LIFTS];
int liftDirection[MAX_LIFTS];
int liftVelX[MAX_LIFTS], liftVelY[MAX_LIFTS];
int liftState[MAX_LIFTS];
int liftRidden[MAX_LIFTS], liftWaitTimer[MAX_LIFTS], liftActive[MAX_LIFTS];
int liftCount = 0;

constexpr int LIFT_MOVING = 1;
constexpr int LIFT_RESTING = 2;
constexpr int LIFT_REST_FRAMES = 90;
constexpr int LIFT_SPEED = 2;

// Only the four turn codes steer a lift; speed and stop markers do not.
static void ReadTurnMarkers(int i) {
    for (int m = 0; m < routeMarkerCount; m++) {
        if (routeMarkerX[m] != liftX[i] || routeMarkerY[m] != liftY[i]) continue;
        int code = routeMarkerCode[m];
        if (!IsTurnCode(code)) continue;
        liftDirection[i] = TurnDirectionOf(code);
        if (liftState[i] == LIFT_MOVING) liftWaitTimer[i] = LIFT_REST_FRAMES;
        liftState[i] = LIFT_RESTING;
    }
}

static void RideLift(int i) {
    if (liftKind[i] != 1 && liftKind[i] != 2) return;
    float x = static_cast<float>(liftX[i]);
    float y = static_cast<float>(liftY[i]);
    bool feetOnTop =
        playerX >= x - 24 && playerX <= x + LiftRideReach(liftKind[i]) && playerY >= y - 68 && playerY <= y - 52;
    if (!feetOnTop || !(static_cast<double>(playerVelY) > 0.05) || paused != 0) return;
    playerAirborne = 0;
    playerVelY = 0.6f;
    // The first ride sets the lift off, out of a rest too.
    if (liftRidden[i] == -1) liftState[i] = LIFT_MOVING;
    liftRidden[i] = 1;
    // A rising lift climbs 2 more pixels in this frame's move.
    playerY = y - (liftDirection[i] == DIR_UP ? 66.0f : 64.0f);
    if (liftState[i] == LIFT_MOVING) playerX += liftVelX[i];
}

static void StepLiftState(int i) {
    if (liftState[i] == LIFT_RESTING) {
        liftWaitTimer[i] -= 1;
        if (liftWaitTimer[i] > 0) return;
        liftState[i] = LIFT_MOVING;
    }
    if (liftState[i] != LIFT_MOVING) return;
    static const int velX[4] = {LIFT_SPEED, -LIFT_SPEED, 0, 0};
    static const int velY[4] = {0, 0, LIFT_SPEED, -LIFT_SPEED};
    int direction = liftDirection[i];
    if (direction < DIR_RIGHT || direction > DIR_UP) return;
    liftVelX[i] = velX[direction];
    liftVelY[i] = velY[direction];
}

void UpdateLifts() {
    for (int i = 0; i < liftCount; i++) {
        if (liftActive[i] != 1) continue;
        // While the player flies back from a hazard every lift waits at home
        // for a new first ride; its state and direction stay as they were.
        if (fellIntoHazard == 1) {
            liftX[i] = liftInitX[i];
            liftY[i] = liftInitY[i];
            liftRidden[i] = -1;
        }
        ReadTurnMarkers(i);
        RideLift(i);
        StepLiftState(i);
        if (paused == 0 && liftRidden[i] == 1 && liftState[i] == LIFT_MOVING && gameOverState == GAME_OVER_NONE) {
            // A lift whose route leaves the map goes on for good; far out it stops.
            liftX[i] = MoveUnlessFarAway(liftX[i], liftVelX[i]);
            liftY[i] = MoveUnlessFarAway(liftY[i], liftVelY[i]);
        }
        int picture = textureHandles[liftKind[i] == 2 ? TEX_LIFT_LONG : TEX_LIFT];
        DrawGraph(static_cast<int>(liftX[i] + scrollX), static_cast<int>(liftY[i] + scrollY), picture, TRUE);
    }
}
