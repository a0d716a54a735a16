// The enemies: the route followers (kinds 1, 4 and 5) and the route markers
// they and the lifts obey (their rules in core/routes.h), the step of all
// eight kinds and the damage rule. Kinds 2, 3 and 6 to 8 have files of their own.
#pragma once

#include "core/map_format.h"
#include "core/routes.h"
#include "core/walker.h"  // MoveUnlessFarAway

constexpr int MAX_ENEMIES_PER_KIND = MAP_MAX_ENEMIES_PER_KIND;
constexpr int MAX_ROUTE_MARKERS = MAP_MAX_ROUTE_MARKERS;
// A thrown hammer's fall speed grows by this much per step (throwers and the mole).
constexpr float PROJECTILE_GRAVITY = 0.3924f;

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

// Moves, tests and draws every enemy, kind 1 to 8, each slot whole before the
// next: later sprites cover earlier ones.
void UpdateEnemies();

// The kind steps of the route followers; UpdateEnemies runs them with the
// others (hammer_thrower.h, shell_walker.h, flyers.h) in the kinds' order.
void UpdateHarmlessFollowers();   // kind 1
void UpdateKnockableFollowers();  // kind 4
void UpdateCatchers();            // kind 5

// What a touch by an enemy, a boss or one of their projectiles does to the
// player: nothing while he is invincible; a barrier hit while the barrier is
// up; otherwise a life, 120 invincible frames and the damage sound. The thing
// that touched is not removed; the invincibility or the barrier's cooldown
// keeps the touches right after it harmless, so a frame costs at most one life.
void ApplyDamageRule();
// The barrier half of the rule on its own: a hit only while the cooldown is
// over, and the barrier ends when its hits reach -1.
void ApplyBarrierHit();
