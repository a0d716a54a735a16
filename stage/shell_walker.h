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

// The contacts of walker i with walker a: each turns away from the other 24
// to 30 pixels apart, and a blow exactly 32 apart breaks one or both.
void ShellWalkerContact(int i, int a);
// The contacts of walker i with every other walker, in slot order, skipping
// only those that cannot touch it: the same as ShellWalkerContact(i, a) for
// every slot a. The walkers must have been indexed when the frame began and
// every move since told to the index.
void ContactsWithNearbyWalkers(int i);
void IndexShellWalkers();
void ShellWalkerMoved(int i);
