// The shell walker's terrain step, the one copy that the game and the map
// checker both run: the walker and its shells stand on, bump into and turn at
// the cells of the enemies' solid set, and nothing else.
#pragma once

#include "core/movement.h"

// A route follower or a walker off the map never meets a marker or a floor
// again and moves on for good. Beyond this distance it stops, so that its
// position cannot overflow however long the stage runs; no map reaches a
// thirtieth of it. position + velocity, or position unchanged once it is that
// far out.
constexpr int FARTHEST_MOVER_POSITION = 1 << 20;
inline int MoveUnlessFarAway(int position, int velocity) {
    if (position > FARTHEST_MOVER_POSITION || position < -FARTHEST_MOVER_POSITION) return position;
    return position + velocity;
}

enum WalkerState { WALKER_WALKING = 0, WALKER_AT_REST = 4, WALKER_SLIDING = 5, WALKER_BREAKING = 6 };
constexpr int WALKER_WALK_SPEED = 2;
constexpr int WALKER_SLIDE_SPEED = 4;
constexpr int WALKER_FALL_SPEED = 2;

struct WalkerBody {
    int x = 0, y = 0;  // top-left of the 32 x 32 cell, world pixels
    int velX = WALKER_WALK_SPEED;
    int state = WALKER_WALKING;
    int hitCount = 0;  // wall hits of a sliding shell
};

// Whether a cell at (column, row) would take hold of a walker at (x, y) if it
// were solid to it: carry it, stop its head or stand in its way.
bool WalkerMeetsCell(int x, int y, int column, int row);

// One running frame of a walker, a resting or a sliding shell: the floor,
// ceiling and wall tests of the four cells from its own, then the move. It
// falls WALKER_FALL_SPEED a frame unless a floor holds it; cells outside the
// map are empty.
void StepWalkerTerrain(WalkerBody& body, const MoveGrid& grid);
