// Lifts that start when first ridden and carry the player.
#pragma once

#include "core/map_format.h"

constexpr int MAX_LIFTS = MAP_MAX_LIFTS;

extern int liftX[MAX_LIFTS], liftY[MAX_LIFTS], liftInitX[MAX_LIFTS], liftInitY[MAX_LIFTS];
extern int liftKind[MAX_LIFTS];       // 1 short, 2 long
extern int liftDirection[MAX_LIFTS];  // RouteDirection
extern int liftVelX[MAX_LIFTS], liftVelY[MAX_LIFTS];
extern int liftState[MAX_LIFTS];  // 0 waiting, 1 moving, 2 resting
extern int liftRidden[MAX_LIFTS], liftWaitTimer[MAX_LIFTS], liftActive[MAX_LIFTS];
extern int liftCount;

// How far right of the lift's x the player's x may stand and still be
// carried: the 96- and 160-pixel pictures less the 8 pixels of overlap.
inline int LiftRideReach(int kind) { return kind == 1 ? 88 : 152; }

void UpdateLifts();
