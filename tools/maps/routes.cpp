// Route walking over the marker layer.
#include "maps/routes.h"

#include "core/map_format.h"

RouteWalk WalkRoute(const FmfMap& map, int column, int row, RouteDirection direction, bool isLift, int widthCells) {
    RouteWalk walk;
    std::vector<uint8_t> seen(static_cast<size_t>(map.width) * map.height, 0);
    std::vector<uint8_t> listed(static_cast<size_t>(map.width) * map.height, 0);
    int c = column, r = row;
    int dir = direction;
    for (;;) {
        if (c < 0 || r < 0 || c + (isLift ? widthCells : 1) > map.width || r >= map.height) {
            walk.leftMap = true;
            walk.lastColumn = c;
            walk.lastRow = r;
            return walk;
        }
        int index = c + r * map.width;
        if (!listed[index]) {
            listed[index] = 1;
            walk.cells.push_back(index);
        }
        int code = StoredRouteMarkerCode(map.At(LAYER_MARKERS, c, r));
        if (IsTurnCode(code)) dir = TurnDirectionOf(code);
        if (!isLift && code == MARKER_STOP) {
            walk.stopped = true;
            walk.lastColumn = c;
            walk.lastRow = r;
            return walk;
        }
        walk.directionSeen[dir] = true;
        uint8_t bit = static_cast<uint8_t>(1 << dir);
        if (seen[index] & bit) {
            walk.closed = true;
            return walk;
        }
        seen[index] |= bit;
        switch (dir) {
        case DIR_RIGHT: c++; break;
        case DIR_LEFT: c--; break;
        case DIR_DOWN: r++; break;
        default: r--; break;
        }
    }
}
