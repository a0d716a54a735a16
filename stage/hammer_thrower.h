// Enemy kind 2: a thrower that stands still, faces the player and arcs a
// hammer at him every 76 frames while he is near.
#pragma once

#include "stage/enemies.h"

constexpr int HAMMERS_PER_THROWER = 30;

// Kind 2: the hammer thrower and its hammers.
extern int enemy2X[MAX_ENEMIES_PER_KIND], enemy2Y[MAX_ENEMIES_PER_KIND], enemy2State[MAX_ENEMIES_PER_KIND];
extern int enemy2ThrowTimer[MAX_ENEMIES_PER_KIND], enemy2DeathTimer[MAX_ENEMIES_PER_KIND];
extern int enemy2HammerActive[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerVelX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerVelY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern int enemy2Count;

// The kind-2 step of the enemies' routine.
void UpdateHammerThrowers();
