// The paths of route followers (kinds 1, 4, 5) and lifts over the route
// markers of a map.
#pragma once

#include <vector>

#include "core/map_format.h"
#include "core/routes.h"

struct RouteWalk {
    bool closed = false;              // came back to a cell in a direction it had before
    bool stopped = false;             // a stop marker ended it (followers only)
    bool leftMap = false;             // went off the map
    int lastColumn = 0, lastRow = 0;  // where it was when it left or stopped
    // Every cell it passes, in order, once each.
    std::vector<int> cells;  // column + row * width
    bool directionSeen[4] = {false, false, false, false};
};

// Followers start moving right at 2 pixels a frame; every speed divides a
// cell, so stepping cell by cell meets each marker exactly as the game does.
// A lift keeps one speed and heeds turn markers only; widthCells keeps its
// whole body on the map.
RouteWalk WalkRoute(const FmfMap& map, int column, int row, RouteDirection direction, bool isLift, int widthCells);
