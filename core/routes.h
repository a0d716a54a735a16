// The route markers as route followers (enemy kinds 1, 4 and 5) and lifts
// obey them, the one copy the game and the map checker share: the
// directions, the codes the stage loader stores for the map's markers, the
// marker step and the enemies' touch box.
#pragma once

#include "core/map_format.h"

enum RouteDirection { DIR_RIGHT = 0, DIR_LEFT = 1, DIR_DOWN = 2, DIR_UP = 3 };

// The stored codes of the route markers.
enum RouteMarkerCode {
    MARKER_NONE = -1,  // not a route marker
    MARKER_TURN_LEFT = 0,
    MARKER_TURN_RIGHT = 1,
    MARKER_TURN_UP = 2,
    MARKER_TURN_DOWN = 3,
    MARKER_SPEED_1 = 20,  // 20..25: speed 1, 2, 4, 8, 16, 32
    MARKER_SPEED_32 = 25,
    MARKER_STOP = 26,
};

// A follower sets off right at this many pixels a frame.
constexpr int FOLLOWER_START_SPEED = 2;

// A lift sets off left (objects 17, 18) or up (19, 20).
inline int LiftFirstDirection(int objectCode) {
    return objectCode == OBJ_LIFT_SHORT_UP || objectCode == OBJ_LIFT_LONG_UP ? DIR_UP : DIR_LEFT;
}

// The code the loader stores for a map marker (layer 2).
inline int StoredRouteMarkerCode(int mapCode) {
    if (IsTurnMarker(mapCode)) return mapCode - MARK_LEFT + MARKER_TURN_LEFT;
    if (IsSpeedMarker(mapCode)) return mapCode - 64 + MARKER_SPEED_1;
    if (mapCode == MARK_ROUTE_STOP) return MARKER_STOP;
    return MARKER_NONE;
}

inline bool IsTurnCode(int storedCode) { return storedCode >= MARKER_TURN_LEFT && storedCode <= MARKER_TURN_DOWN; }

// The way a turn code sends a follower or a lift.
inline int TurnDirectionOf(int storedCode) {
    constexpr int DIRECTIONS[4] = {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN};
    return DIRECTIONS[storedCode - MARKER_TURN_LEFT];
}

// A follower on a marker: a turn, a new speed, or a stop. Lifts heed the
// turns alone.
inline void ApplyRouteMarker(int storedCode, int& direction, int& speed) {
    if (IsTurnCode(storedCode)) direction = TurnDirectionOf(storedCode);
    else if (storedCode == MARKER_STOP) speed = 0;
    else if (storedCode >= MARKER_SPEED_1 && storedCode <= MARKER_SPEED_32) speed = 1 << (storedCode - MARKER_SPEED_1);
}

inline void RouteVelocity(int direction, int speed, int& velX, int& velY) {
    velX = velY = 0;
    switch (direction) {
    case DIR_RIGHT: velX = speed; break;
    case DIR_LEFT: velX = -speed; break;
    case DIR_DOWN: velY = speed; break;
    case DIR_UP: velY = -speed; break;
    default: break;
    }
}

// The touch box of an enemy's 32 x 32 body (a route follower, a thrower) or
// of a thrown hammer at (x, y), around the player's top-left, both ends
// included.
inline bool InEnemyTouchBox(float playerX, float playerY, float x, float y) {
    return playerX >= x - 24 && playerX <= x + 24 && playerY >= y - 56 && playerY <= y + 24;
}
