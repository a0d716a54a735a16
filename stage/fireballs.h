// The player's fireballs.
#pragma once

constexpr int FIREBALL_SLOTS = 64;

extern int fireballActive[FIREBALL_SLOTS];
extern int fireballLife[FIREBALL_SLOTS];
extern float fireballX[FIREBALL_SLOTS], fireballY[FIREBALL_SLOTS];
extern float fireballVelX[FIREBALL_SLOTS], fireballVelY[FIREBALL_SLOTS];
extern int maxFireballs;  // 8 on easy, 6 otherwise
extern int fireKeyWasDown;

// The breakable block: a fireball touching it from any side removes it.
constexpr int BREAKABLE_BLOCK = 131;

// The fire input and the flight of every fireball, the last step of the
// pickups. Enemies and bosses take hits by reading slots 0 to maxFireballs - 1
// and freeing the fireballs that hit them; they never move one.
void UpdateFireballs();
