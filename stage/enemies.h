// The eight enemy kinds and the route markers the followers and lifts obey.
#pragma once

constexpr int MAX_ENEMIES_PER_KIND = 4096;
constexpr int MAX_ROUTE_MARKERS = 1024;
constexpr int HAMMERS_PER_THROWER = 30;
constexpr int ENEMY8_SHOTS = 5;

enum RouteDirection { DIR_RIGHT = 0, DIR_LEFT = 1, DIR_DOWN = 2, DIR_UP = 3 };

// Route markers: code 0..3 turn left, right, up, down; 20..25 speed 1..32; 26 stop.
extern int routeMarkerX[MAX_ROUTE_MARKERS], routeMarkerY[MAX_ROUTE_MARKERS];
extern int routeMarkerCode[MAX_ROUTE_MARKERS];
extern int routeMarkerCount;

constexpr int N = MAX_ENEMIES_PER_KIND;

// Kinds 1, 4 and 5: route followers.
extern int enemy1X[N], enemy1Y[N], enemy1VelX[N], enemy1VelY[N], enemy1Direction[N], enemy1Speed[N];
extern int enemy1Frame[N], enemy1AnimTimer[N], enemy1Alive[N];
extern int enemy1Count;
extern int enemy4X[N], enemy4Y[N], enemy4VelX[N], enemy4VelY[N], enemy4Direction[N], enemy4Speed[N];
extern int enemy4Frame[N], enemy4AnimTimer[N], enemy4State[N];
extern int enemy4Count;
extern int enemy5X[N], enemy5Y[N], enemy5VelX[N], enemy5VelY[N], enemy5Direction[N], enemy5Speed[N];
extern int enemy5Frame[N], enemy5AnimTimer[N], enemy5Alive[N];
extern int enemy5Count;

// Kind 2: the hammer thrower and its hammers.
extern int enemy2X[N], enemy2Y[N], enemy2State[N], enemy2ThrowTimer[N], enemy2DeathTimer[N];
extern int enemy2HammerActive[N][HAMMERS_PER_THROWER];
extern float enemy2HammerX[N][HAMMERS_PER_THROWER], enemy2HammerY[N][HAMMERS_PER_THROWER];
extern float enemy2HammerVelX[N][HAMMERS_PER_THROWER], enemy2HammerVelY[N][HAMMERS_PER_THROWER];
extern int enemy2Count;

// Kind 3: the shell walker and its four break pieces.
extern int enemy3X[N], enemy3Y[N], enemy3VelX[N], enemy3VelY[N], enemy3State[N], enemy3Alive[N];
extern int enemy3HitCount[N], enemy3Frame[N], enemy3AnimTimer[N];
extern float enemy3PieceX[4][N], enemy3PieceY[4][N], enemy3PieceVelX[4][N], enemy3PieceVelY[4][N];
extern int enemy3Count;

// Kind 6: the slowing sine flyer.
extern float enemy6X[N], enemy6Y[N], enemy6VelX[N], enemy6VelY[N], enemy6Phase[N];
extern int enemy6Alive[N];
extern int enemy6Count;

// Kind 7: the vertical jumper.
extern float enemy7X[N], enemy7Y[N], enemy7HomeY[N], enemy7VelX[N], enemy7VelY[N];
extern int enemy7Column[N], enemy7Row[N], enemy7State[N], enemy7WaitTimer[N], enemy7Alive[N];
extern int enemy7Count;

// Kind 8: the big flyer and its aimed shots.
extern float enemy8X[N], enemy8Y[N], enemy8VelX[N], enemy8VelY[N], enemy8Phase[N];
extern int enemy8Frame[N], enemy8AnimTimer[N], enemy8FireTimer[N], enemy8Alive[N];
extern int enemy8ShotActive[N][ENEMY8_SHOTS], enemy8ShotFrame[N][ENEMY8_SHOTS], enemy8ShotAnimTimer[N][ENEMY8_SHOTS];
extern float enemy8ShotX[N][ENEMY8_SHOTS], enemy8ShotY[N][ENEMY8_SHOTS], enemy8ShotAngle[N][ENEMY8_SHOTS];
extern float enemy8ShotVelX[N][ENEMY8_SHOTS], enemy8ShotVelY[N][ENEMY8_SHOTS];
extern int enemy8Count;

void UpdateEnemies();
