// The shell walkers (kind 3) of a map followed on their own, with the game's
// terrain step: the enemies' solid set carries them, so a ledge that holds
// the player but not a walker lets it sink through in plain sight.
#pragma once

#include <vector>

#include "core/map_format.h"
#include "maps/check.h"

// Follows every walker from its spawn, setting off right as the game starts it
// and left as if another walker had turned it, until its walk repeats or it
// has fallen off the map; adds a fault where one meets a cell that holds the
// player but not the walker.
void CheckWalkers(const FmfMap& map, std::vector<MapFault>& faults);
