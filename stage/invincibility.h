// Capture by a catcher (enemy kind 5), the presses that free the player, and
// the invincibility after a hit with its blink.
#pragma once

// The frames a hit leaves the player invincible: an enemy's or a boss's
// touch, a hurt tile, a hazard, an empty air gauge.
constexpr int INVINCIBLE_FRAMES = 120;
// A catch makes him invincible for this long.
constexpr int CATCH_INVINCIBLE_FRAMES = 240;
// A catch holds him until this many presses more than the catch itself, and
// breaking free gives him this many invincible frames.
constexpr int ESCAPE_PRESSES = 10;
constexpr int ESCAPE_INVINCIBLE_FRAMES = 180;

extern int playerCaught;
extern int escapePressCount;
extern int escapeKeyWasDown;  // jump key (0/1) or button (0/0x10) of the previous frame
extern int playerInvincible;
extern int playerInvincibleTimer;

// At every stage and demo start: neither caught nor invincible.
void ResetInvincibilityForStage();

// The steps of the player step that run these states.
void UpdateInvincibility();
void CountEscapePresses();
