#include "core/walker.h"

#include "core/map_format.h"

namespace {

bool OnFloor(int x, int y, int j, int k) {
    return j * 32 - 28 < x && x < j * 32 + 28 && k * 32 - 36 < y && y < k * 32 - 24;
}
bool UnderCeiling(int x, int y, int j, int k) {
    return j * 32 - 26 < x && x < j * 32 + 26 && k * 32 + 16 < y && y < k * 32 + 28;
}
bool AgainstWallOnRight(int x, int y, int j, int k) {
    return j * 32 - 32 < x && x < j * 32 + 8 && k * 32 - 30 < y && y < k * 32 + 30;
}
bool AgainstWallOnLeft(int x, int y, int j, int k) {
    return j * 32 - 8 < x && x < j * 32 + 32 && k * 32 - 30 < y && y < k * 32 + 30;
}

// Walls turn a walker, bounce a sliding shell (counting the hit) and only
// push a resting shell out. direction: -1 a wall to the right, 1 to the left.
void MeetWall(WalkerBody& body, int direction) {
    if (body.state == WALKER_WALKING) body.velX = direction * WALKER_WALK_SPEED;
    else if (body.state == WALKER_SLIDING) {
        body.velX = direction * WALKER_SLIDE_SPEED;
        body.hitCount += 1;
    }
}

}  // namespace

bool WalkerMeetsCell(int x, int y, int column, int row) {
    return OnFloor(x, y, column, row) || UnderCeiling(x, y, column, row) || AgainstWallOnRight(x, y, column, row) ||
           AgainstWallOnLeft(x, y, column, row);
}

void StepWalkerTerrain(WalkerBody& body, const MoveGrid& grid) {
    // The vertical speed is worked out anew in every frame.
    int dy = WALKER_FALL_SPEED;
    int column = body.x / 32;
    int row = body.y / 32;
    if (row < grid.height) {
        for (int k = row; k <= row + 1 && k < grid.height; k++) {
            for (int j = column; j <= column + 1 && j < grid.width; j++) {
                if (j < 0 || k < 0 || !IsEnemySolid(grid.Terrain(j, k))) continue;
                int& x = body.x;
                int& y = body.y;
                if (OnFloor(x, y, j, k)) {
                    dy = 0;
                    y = k * 32 - 32;
                }
                if (UnderCeiling(x, y, j, k)) {
                    y = k * 32 + 28;
                    dy = body.state == WALKER_SLIDING ? 5 : 2;
                }
                if (AgainstWallOnRight(x, y, j, k)) {
                    x = j * 32 - 32;
                    MeetWall(body, -1);
                }
                if (AgainstWallOnLeft(x, y, j, k)) {
                    x = j * 32 + 32;
                    MeetWall(body, 1);
                }
            }
        }
    }
    // A walker that falls out of the map falls on for good, until it is far
    // enough away to stand still.
    if (body.state == WALKER_WALKING || body.state == WALKER_SLIDING) body.x = MoveUnlessFarAway(body.x, body.velX);
    body.y = MoveUnlessFarAway(body.y, dy);
}
