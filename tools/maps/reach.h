// Where the player can get to on a map: a search over the places he can
// stand or swim, joined by walks, jumps tried with the real movement, springs,
// pipes, lifts and swimming, with the items and switches he has met.
#pragma once

#include <string>
#include <vector>

#include "core/map_format.h"
#include "maps/moves.h"

struct ReachOptions {
    SimGimmick gimmick = SIM_GIMMICK_NONE;
    // Easy and normal: a plain jump may climb at most 3 tiles and cross at
    // most 5 empty columns; springs, lifts and items lift the limit.
    bool limitJumps = true;
    // The place to get to: the player's top-left strictly inside the box.
    bool hasTarget = false;
    float targetLeft = 0, targetRight = 0, targetTop = 0, targetBottom = 0;
};

struct ReachPlace {
    int column = -1, row = -1;  // the player's lower cell
};

struct ReachResult {
    bool targetReached = false;
    // Cells (column + row * width) in which the player has stood or swum.
    std::vector<bool> visited;
    // A switch floor or star switch that can be stepped on before any
    // duration marker: its cell.
    std::vector<ReachPlace> switchesWithoutDuration;
    // Places reached from the start from which the target cannot be reached,
    // the nearest first (empty when the target itself is out of reach).
    std::vector<ReachPlace> traps;
};

ReachResult ExploreMap(const FmfMap& map, int startColumn, int startRow, const ReachOptions& options);
