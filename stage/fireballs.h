// The player's fireballs.
#pragma once

constexpr int FIREBALL_SLOTS = 64;

extern int fireballActive[FIREBALL_SLOTS];
extern int fireballLife[FIREBALL_SLOTS];
extern float fireballX[FIREBALL_SLOTS], fireballY[FIREBALL_SLOTS];
extern float fireballVelX[FIREBALL_SLOTS], fireballVelY[FIREBALL_SLOTS];
extern int maxFireballs;  // 8 on easy, 6 otherwise
extern int fireKeyWasDown;

// The fire key and the flight of the fireballs: the last step of the pickups.
void UpdateFireballs();
