// What the four bosses share: the game-runs gate, the wake-up with the music
// switch, the fireballs they absorb, the hurt countdown and its flash.
#pragma once

#include "core/bosses.h"

// Bosses move, count, attack and hurt the player only while the game runs;
// they are drawn, and take fireballs and stomps, in every call.
bool BossGameRuns();

// The player in the wake box of a sleeping boss at (x, y).
bool PlayerInWakeBox(float x, float y, WakeBox box);

// At a wake-up the world tune gives way to the boss tune, when music is on.
void SwitchToBossMusic();

// The attack sound of the mole's throws, the urchin's volleys and the witch's
// casts: the second voice of the hammer sound, so it never cuts a thrower's.
void PlayAttackSound();

// Frees every fireball strictly inside the box and returns how many it freed.
int AbsorbFireballs(float left, float right, float top, float bottom);

// One running call of the 120-call hurt state.
void CountDownHurt(int& hurt, int& hurtTimer);

// Right before the body is drawn: two calls inverted, two plain while hurt.
void SetHurtFlash(int hurt, int hurtTimer);
