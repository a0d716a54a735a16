// What the walkers, the jumpers and the big flyer's shots stand on and bump
// into: a fixed set of terrain codes, whatever the switches say, which is not
// the set that is solid for the player.
#pragma once

#include "stage/stage_table.h"

inline bool IsEnemySolidCode(int code) {
    return (code >= 2 && code <= 7) || (code >= 12 && code <= 111) || (code >= 119 && code <= 121) ||
           (code >= 132 && code <= 163);
}

// A cell outside the map is never solid.
inline bool IsEnemySolidCell(int column, int row) { return IsEnemySolidCode(MapCellAt(column, row, 0)); }
