// Stand-in maps for stages whose text source is not written yet: a plain,
// playable course of the right kind, so that the data set always holds every
// map.
#pragma once

#include "core/map_format.h"

FmfMap PlaceholderMap(int stage, int difficulty);
