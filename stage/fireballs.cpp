#include "stage/fireballs.h"

int fireballActive[FIREBALL_SLOTS];
int fireballLife[FIREBALL_SLOTS];
float fireballX[FIREBALL_SLOTS], fireballY[FIREBALL_SLOTS];
float fireballVelX[FIREBALL_SLOTS], fireballVelY[FIREBALL_SLOTS];
int maxFireballs = 8;
int fireKeyWasDown = 0;

void UpdateFireballs() {}
