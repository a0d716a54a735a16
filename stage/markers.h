// The invisible markers around the player and the air gauge.
#pragma once

extern int airTick;
extern int airGauge;
extern int windZone;
