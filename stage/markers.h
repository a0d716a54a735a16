// The invisible markers around the player and the air gauge.
#pragma once

#include "core/map_format.h"

constexpr int PIPE_EXITS = MAP_PIPE_COUNT;

extern int airTick;   // frames since the last drain step, in water and in space alike
extern int airGauge;  // breath 0..256
extern int windZone;

// At every stage and demo start: a full breath, and outside every wind zone.
void ResetAirForStage();
extern int pipeExitX[PIPE_EXITS], pipeExitY[PIPE_EXITS];
// How long the next countdown switch and the next star-switch run last, in
// frames. Never reset: a stage without a duration marker keeps the last one.
extern int switchDuration;
extern int starSwitchDuration;

// The tail of CollidePlayerWithTiles, in this order, over the cell window the
// terrain pass left in windowFirstColumn and windowFirstRow.
void ReadMarkersAroundPlayer();
void UpdateAirGauge();
