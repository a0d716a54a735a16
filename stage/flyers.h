// Enemy kinds 6, 7 and 8, which nothing defeats: the flyer that slows the
// player and takes his items, the jumper that leaps from its hidden home,
// and the big flyer with its volleys of five aimed shots.
#pragma once

#include "stage/enemies.h"

constexpr int ENEMY8_SHOTS = 5;

// Kind 6: the slowing sine flyer.
extern float enemy6X[MAX_ENEMIES_PER_KIND], enemy6Y[MAX_ENEMIES_PER_KIND], enemy6VelX[MAX_ENEMIES_PER_KIND];
extern float enemy6VelY[MAX_ENEMIES_PER_KIND], enemy6Phase[MAX_ENEMIES_PER_KIND];
extern int enemy6Alive[MAX_ENEMIES_PER_KIND];
extern int enemy6Count;

// Kind 7: the vertical jumper.
extern float enemy7X[MAX_ENEMIES_PER_KIND], enemy7Y[MAX_ENEMIES_PER_KIND], enemy7HomeY[MAX_ENEMIES_PER_KIND];
extern float enemy7VelX[MAX_ENEMIES_PER_KIND], enemy7VelY[MAX_ENEMIES_PER_KIND];
extern int enemy7Column[MAX_ENEMIES_PER_KIND], enemy7Row[MAX_ENEMIES_PER_KIND], enemy7State[MAX_ENEMIES_PER_KIND];
extern int enemy7WaitTimer[MAX_ENEMIES_PER_KIND], enemy7Alive[MAX_ENEMIES_PER_KIND];
extern int enemy7Count;

// Kind 8: the big flyer and its aimed shots.
extern float enemy8X[MAX_ENEMIES_PER_KIND], enemy8Y[MAX_ENEMIES_PER_KIND], enemy8VelX[MAX_ENEMIES_PER_KIND];
extern float enemy8VelY[MAX_ENEMIES_PER_KIND], enemy8Phase[MAX_ENEMIES_PER_KIND];
extern int enemy8Frame[MAX_ENEMIES_PER_KIND], enemy8AnimTimer[MAX_ENEMIES_PER_KIND];
extern int enemy8FireTimer[MAX_ENEMIES_PER_KIND], enemy8Alive[MAX_ENEMIES_PER_KIND];
extern int enemy8ShotActive[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotFrame[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern int enemy8ShotAnimTimer[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotAngle[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotVelX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotVelY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern int enemy8Count;

// The kind-6, kind-7 and kind-8 steps of the enemies' routine.
void UpdateSlowingFlyers();
void UpdateJumpers();
void UpdateBigFlyers();
