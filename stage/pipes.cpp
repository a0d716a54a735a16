#include "stage/pipes.h"

int pipeContactBits = 0;
int pipeFrames = 0;
int pipeWarpRequest = 0;
int playerCaught = 0;
int escapePressCount = 0;
int playerInvincible = 0;
int playerInvincibleTimer = 0;
int fellIntoHazard = 0;
float pipeDestX = 0.0f, pipeDestY = 0.0f;
