// Pipe travel, the return after a hazard, capture and invincibility.
#pragma once

extern int pipeContactBits;
extern int pipeFrames;
extern int pipeWarpRequest;
extern int playerCaught;
extern int escapePressCount;
extern int playerInvincible;
extern int playerInvincibleTimer;
extern int fellIntoHazard;
// The exit of the pipe entrance last overlapped; never reset between stages.
extern float pipeDestX, pipeDestY;
