// Enemy kind 3: a walker that turns into a shell when stomped; a kicked shell
// slides, bounces between walls and breaks what it meets, and breaks itself
// after twelve wall hits.
#pragma once

#include "stage/enemies.h"

// Kind 3: the shell walker and its four break pieces.
extern int enemy3X[MAX_ENEMIES_PER_KIND], enemy3Y[MAX_ENEMIES_PER_KIND], enemy3VelX[MAX_ENEMIES_PER_KIND];
extern int enemy3VelY[MAX_ENEMIES_PER_KIND], enemy3State[MAX_ENEMIES_PER_KIND], enemy3Alive[MAX_ENEMIES_PER_KIND];
extern int enemy3HitCount[MAX_ENEMIES_PER_KIND], enemy3Frame[MAX_ENEMIES_PER_KIND];
extern int enemy3AnimTimer[MAX_ENEMIES_PER_KIND];
extern float enemy3PieceX[4][MAX_ENEMIES_PER_KIND], enemy3PieceY[4][MAX_ENEMIES_PER_KIND];
extern float enemy3PieceVelX[4][MAX_ENEMIES_PER_KIND], enemy3PieceVelY[4][MAX_ENEMIES_PER_KIND];
extern int enemy3Count;

// The kind-3 step of the enemies' routine.
void UpdateShellWalkers();
