// The background picture of the area and the wind of the windy stage.
#pragma once

enum WindState { WIND_OFF = -1, WIND_IDLE = 0, WIND_BLOW_LEFT = 1 };

extern int backgroundIndex;
extern int areaBackgroundIndex;
extern int windSpriteX;
extern int windSpriteY;
extern int windPassCount;
extern int windState;
extern float windForce;

void DrawBackgroundAndWind();
