// The invisible markers around the player and the air gauge.
#pragma once

constexpr int PIPE_EXITS = 8;

extern int airTick;
extern int airGauge;  // breath 0..256
extern int windZone;
extern int pipeExitX[PIPE_EXITS], pipeExitY[PIPE_EXITS];
