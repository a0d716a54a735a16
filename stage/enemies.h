// The eight enemy kinds and the route markers the followers and lifts obey.
#pragma once

#include "core/map_format.h"
#include "core/walker.h"  // MoveUnlessFarAway

constexpr int MAX_ENEMIES_PER_KIND = MAP_MAX_ENEMIES_PER_KIND;
constexpr int MAX_ROUTE_MARKERS = MAP_MAX_ROUTE_MARKERS;
constexpr int HAMMERS_PER_THROWER = 30;
constexpr int ENEMY8_SHOTS = 5;
// A thrown hammer's fall speed grows by this much per step (throwers and the mole).
constexpr float PROJECTILE_GRAVITY = 0.3924f;

enum RouteDirection { DIR_RIGHT = 0, DIR_LEFT = 1, DIR_DOWN = 2, DIR_UP = 3 };

// The stored codes of the route markers (the stage loader translates the map's).
enum RouteMarkerCode {
    MARKER_TURN_LEFT = 0,
    MARKER_TURN_RIGHT = 1,
    MARKER_TURN_UP = 2,
    MARKER_TURN_DOWN = 3,
    MARKER_SPEED_1 = 20,  // 20..25: speed 1, 2, 4, 8, 16, 32
    MARKER_SPEED_32 = 25,
    MARKER_STOP = 26,
};

// What a kind-4 enemy is doing; the two knocked states behave alike.
enum Enemy4State { ENEMY4_GONE = 0, ENEMY4_ALIVE = 1, ENEMY4_KNOCKED_RIGHT = 2, ENEMY4_KNOCKED_LEFT = 3 };

extern int routeMarkerX[MAX_ROUTE_MARKERS], routeMarkerY[MAX_ROUTE_MARKERS];
extern int routeMarkerCode[MAX_ROUTE_MARKERS];
extern int routeMarkerCount;

// Kinds 1, 4 and 5: route followers.
extern int enemy1X[MAX_ENEMIES_PER_KIND], enemy1Y[MAX_ENEMIES_PER_KIND], enemy1VelX[MAX_ENEMIES_PER_KIND];
extern int enemy1VelY[MAX_ENEMIES_PER_KIND], enemy1Direction[MAX_ENEMIES_PER_KIND], enemy1Speed[MAX_ENEMIES_PER_KIND];
extern int enemy1Frame[MAX_ENEMIES_PER_KIND], enemy1AnimTimer[MAX_ENEMIES_PER_KIND], enemy1Alive[MAX_ENEMIES_PER_KIND];
extern int enemy1Count;
extern int enemy4X[MAX_ENEMIES_PER_KIND], enemy4Y[MAX_ENEMIES_PER_KIND], enemy4VelX[MAX_ENEMIES_PER_KIND];
extern int enemy4VelY[MAX_ENEMIES_PER_KIND], enemy4Direction[MAX_ENEMIES_PER_KIND], enemy4Speed[MAX_ENEMIES_PER_KIND];
extern int enemy4Frame[MAX_ENEMIES_PER_KIND], enemy4AnimTimer[MAX_ENEMIES_PER_KIND], enemy4State[MAX_ENEMIES_PER_KIND];
extern int enemy4Count;
extern int enemy5X[MAX_ENEMIES_PER_KIND], enemy5Y[MAX_ENEMIES_PER_KIND], enemy5VelX[MAX_ENEMIES_PER_KIND];
extern int enemy5VelY[MAX_ENEMIES_PER_KIND], enemy5Direction[MAX_ENEMIES_PER_KIND], enemy5Speed[MAX_ENEMIES_PER_KIND];
extern int enemy5Frame[MAX_ENEMIES_PER_KIND], enemy5AnimTimer[MAX_ENEMIES_PER_KIND], enemy5Alive[MAX_ENEMIES_PER_KIND];
extern int enemy5Count;

// Kind 2: the hammer thrower and its hammers.
extern int enemy2X[MAX_ENEMIES_PER_KIND], enemy2Y[MAX_ENEMIES_PER_KIND], enemy2State[MAX_ENEMIES_PER_KIND];
extern int enemy2ThrowTimer[MAX_ENEMIES_PER_KIND], enemy2DeathTimer[MAX_ENEMIES_PER_KIND];
extern int enemy2HammerActive[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerVelX[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern float enemy2HammerVelY[MAX_ENEMIES_PER_KIND][HAMMERS_PER_THROWER];
extern int enemy2Count;

// Kind 3: the shell walker and its four break pieces.
extern int enemy3X[MAX_ENEMIES_PER_KIND], enemy3Y[MAX_ENEMIES_PER_KIND], enemy3VelX[MAX_ENEMIES_PER_KIND];
extern int enemy3VelY[MAX_ENEMIES_PER_KIND], enemy3State[MAX_ENEMIES_PER_KIND], enemy3Alive[MAX_ENEMIES_PER_KIND];
extern int enemy3HitCount[MAX_ENEMIES_PER_KIND], enemy3Frame[MAX_ENEMIES_PER_KIND];
extern int enemy3AnimTimer[MAX_ENEMIES_PER_KIND];
extern float enemy3PieceX[4][MAX_ENEMIES_PER_KIND], enemy3PieceY[4][MAX_ENEMIES_PER_KIND];
extern float enemy3PieceVelX[4][MAX_ENEMIES_PER_KIND], enemy3PieceVelY[4][MAX_ENEMIES_PER_KIND];
extern int enemy3Count;

// Kind 6: the slowing sine flyer.
extern float enemy6X[MAX_ENEMIES_PER_KIND], enemy6Y[MAX_ENEMIES_PER_KIND], enemy6VelX[MAX_ENEMIES_PER_KIND];
extern float enemy6VelY[MAX_ENEMIES_PER_KIND], enemy6Phase[MAX_ENEMIES_PER_KIND];
extern int enemy6Alive[MAX_ENEMIES_PER_KIND];
extern int enemy6Count;

// Kind 7: the vertical jumper.
extern float enemy7X[MAX_ENEMIES_PER_KIND], enemy7Y[MAX_ENEMIES_PER_KIND], enemy7HomeY[MAX_ENEMIES_PER_KIND];
extern float enemy7VelX[MAX_ENEMIES_PER_KIND], enemy7VelY[MAX_ENEMIES_PER_KIND];
extern int enemy7Column[MAX_ENEMIES_PER_KIND], enemy7Row[MAX_ENEMIES_PER_KIND], enemy7State[MAX_ENEMIES_PER_KIND];
extern int enemy7WaitTimer[MAX_ENEMIES_PER_KIND], enemy7Alive[MAX_ENEMIES_PER_KIND];
extern int enemy7Count;

// Kind 8: the big flyer and its aimed shots.
extern float enemy8X[MAX_ENEMIES_PER_KIND], enemy8Y[MAX_ENEMIES_PER_KIND], enemy8VelX[MAX_ENEMIES_PER_KIND];
extern float enemy8VelY[MAX_ENEMIES_PER_KIND], enemy8Phase[MAX_ENEMIES_PER_KIND];
extern int enemy8Frame[MAX_ENEMIES_PER_KIND], enemy8AnimTimer[MAX_ENEMIES_PER_KIND];
extern int enemy8FireTimer[MAX_ENEMIES_PER_KIND], enemy8Alive[MAX_ENEMIES_PER_KIND];
extern int enemy8ShotActive[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotFrame[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern int enemy8ShotAnimTimer[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotAngle[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern float enemy8ShotVelX[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS], enemy8ShotVelY[MAX_ENEMIES_PER_KIND][ENEMY8_SHOTS];
extern int enemy8Count;

// Moves, tests and draws every enemy, kind 1 to 8, each slot whole before the
// next: later sprites cover earlier ones.
void UpdateEnemies();

// The kind steps of UpdateEnemies, in the order it runs them.
void UpdateHarmlessFollowers();   // kind 1
void UpdateHammerThrowers();      // kind 2
void UpdateShellWalkers();        // kind 3
void UpdateKnockableFollowers();  // kind 4
void UpdateCatchers();            // kind 5
void UpdateSlowingFlyers();       // kind 6
void UpdateJumpers();             // kind 7
void UpdateBigFlyers();           // kind 8

// What a touch by an enemy, a boss or one of their projectiles does to the
// player: nothing while he is invincible; a barrier hit while the barrier is
// up; otherwise a life, 120 invincible frames and the damage sound. The thing
// that touched is not removed; the invincibility or the barrier's cooldown
// keeps the touches right after it harmless, so a frame costs at most one life.
void ApplyDamageRule();
// The barrier half of the rule on its own: a hit only while the cooldown is
// over, and the barrier ends when its hits reach -1.
void ApplyBarrierHit();
