// What the walkers, the jumpers and the big flyer's shots stand on and bump
// into: the enemies' fixed set of terrain codes (IsEnemySolid), whatever the
// switches say, which is not the set that is solid for the player.
#pragma once

#include "core/map_format.h"
#include "stage/stage_table.h"

// The codes are IsEnemySolid's, which the map checker reads too. A cell
// outside the map is never solid.
inline bool IsEnemySolidCell(int column, int row) { return IsEnemySolid(MapCellAt(column, row, 0)); }
