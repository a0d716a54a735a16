// The player: movement, controls and drawing.
#pragma once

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

void UpdatePlayer();
