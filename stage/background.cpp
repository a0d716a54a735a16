#include "stage/background.h"

int backgroundIndex = 0;
int areaBackgroundIndex = 0;
int windSpriteX = 0;
int windSpriteY = 0;
int windPassCount = 0;
int windState = WIND_IDLE;
float windForce = 0.0f;

void DrawBackgroundAndWind() {}
