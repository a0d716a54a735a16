// The player: movement, controls and drawing.
#pragma once

#include "core/movement.h"

extern float playerX, playerY;
extern float playerVelX, playerVelY;
extern float walkDistance;
extern int playerAirborne;
extern int playerFacing;  // 0 right, 1 left
extern int playerAnimFrame;
extern int jumpLatch;
extern int playerSlowed;
extern int hasFirePower, hasJumpItem, hasAirItem;
extern int barrierActive, barrierCooldown, barrierHits, barrierAnimFrame;
// |playerVelX| up to 0.025, taken off every gravity increment: a running
// player falls a little slower.
extern float gravityRelief;

// At every stage and demo start: at rest facing right, without items or
// barrier; the demo keeps the jump item. The position is the loader's.
void ResetPlayerForStage(bool demo);

// The player step of every play and title frame: the controls (or the demo
// autopilot on the title), the physics, the special states and the drawing.
void UpdatePlayer();

// The chosen device's controls as the player step reads them. The pad bits
// come from `padState`, the shell's last sample, never from a fresh read: a
// controller acts one frame after the keyboard would.
bool PlayerInputHeld(int keyCode, int padBit);
// The jump key (0 or 1) or the jump button (0 or PAD_INPUT_1) as it is now.
int JumpInputState();

// The player's globals as the movement core's body, and back.
MoveBody PlayerBody();
void StorePlayerBody(const MoveBody& body);
