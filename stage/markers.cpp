#include "stage/markers.h"

int airTick = 0;
int airGauge = 256;
int windZone = 0;
int pipeExitX[PIPE_EXITS], pipeExitY[PIPE_EXITS];
