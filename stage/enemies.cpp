#include "stage/enemies.h"

int routeMarkerX[MAX_ROUTE_MARKERS], routeMarkerY[MAX_ROUTE_MARKERS];
int routeMarkerCode[MAX_ROUTE_MARKERS];
int routeMarkerCount = 0;

int enemy1X[N], enemy1Y[N], enemy1VelX[N], enemy1VelY[N], enemy1Direction[N], enemy1Speed[N];
int enemy1Frame[N], enemy1AnimTimer[N], enemy1Alive[N];
int enemy1Count = 0;
int enemy4X[N], enemy4Y[N], enemy4VelX[N], enemy4VelY[N], enemy4Direction[N], enemy4Speed[N];
int enemy4Frame[N], enemy4AnimTimer[N], enemy4State[N];
int enemy4Count = 0;
int enemy5X[N], enemy5Y[N], enemy5VelX[N], enemy5VelY[N], enemy5Direction[N], enemy5Speed[N];
int enemy5Frame[N], enemy5AnimTimer[N], enemy5Alive[N];
int enemy5Count = 0;

int enemy2X[N], enemy2Y[N], enemy2State[N], enemy2ThrowTimer[N], enemy2DeathTimer[N];
int enemy2HammerActive[N][HAMMERS_PER_THROWER];
float enemy2HammerX[N][HAMMERS_PER_THROWER], enemy2HammerY[N][HAMMERS_PER_THROWER];
float enemy2HammerVelX[N][HAMMERS_PER_THROWER], enemy2HammerVelY[N][HAMMERS_PER_THROWER];
int enemy2Count = 0;

int enemy3X[N], enemy3Y[N], enemy3VelX[N], enemy3VelY[N], enemy3State[N], enemy3Alive[N];
int enemy3HitCount[N], enemy3Frame[N], enemy3AnimTimer[N];
float enemy3PieceX[4][N], enemy3PieceY[4][N], enemy3PieceVelX[4][N], enemy3PieceVelY[4][N];
int enemy3Count = 0;

float enemy6X[N], enemy6Y[N], enemy6VelX[N], enemy6VelY[N], enemy6Phase[N];
int enemy6Alive[N];
int enemy6Count = 0;

float enemy7X[N], enemy7Y[N], enemy7HomeY[N], enemy7VelX[N], enemy7VelY[N];
int enemy7Column[N], enemy7Row[N], enemy7State[N], enemy7WaitTimer[N], enemy7Alive[N];
int enemy7Count = 0;

float enemy8X[N], enemy8Y[N], enemy8VelX[N], enemy8VelY[N], enemy8Phase[N];
int enemy8Frame[N], enemy8AnimTimer[N], enemy8FireTimer[N], enemy8Alive[N];
int enemy8ShotActive[N][ENEMY8_SHOTS], enemy8ShotFrame[N][ENEMY8_SHOTS], enemy8ShotAnimTimer[N][ENEMY8_SHOTS];
float enemy8ShotX[N][ENEMY8_SHOTS], enemy8ShotY[N][ENEMY8_SHOTS], enemy8ShotAngle[N][ENEMY8_SHOTS];
float enemy8ShotVelX[N][ENEMY8_SHOTS], enemy8ShotVelY[N][ENEMY8_SHOTS];
int enemy8Count = 0;

void UpdateEnemies() {}
