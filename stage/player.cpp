#include "stage/player.h"

float playerX = 0.0f, playerY = 0.0f;
float playerVelX = 0.0f, playerVelY = 0.0f;
float walkDistance = 0.0f;
int playerAirborne = 0;
int playerFacing = 0;
int playerAnimFrame = 0;
int jumpLatch = 0;
int playerSlowed = 0;
int hasFirePower = 0, hasJumpItem = 0, hasAirItem = 0;
int barrierActive = 0, barrierCooldown = 0, barrierHits = 0, barrierAnimFrame = 0;

void UpdatePlayer() {}
