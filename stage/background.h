// The background picture of the area and the wind of the windy stage.
#pragma once

// 4 is not used.
enum WindState {
    WIND_OFF = -1,
    WIND_IDLE = 0,
    WIND_BLOW_LEFT = 1,
    WIND_PAUSE_LEFT = 2,
    WIND_BLOW_RIGHT = 3,
    WIND_PAUSE_RIGHT = 5,
};

extern int backgroundIndex;  // 0 none, 1..9; 9 scrolls upward
extern int areaBackgroundIndex;
extern int bgScrollY;  // never reset: the scrolling picture goes on where it was
extern int windSpriteX;
extern int windSpriteY;
extern int windPassCount;
extern int windState;
extern float windForce;

// At every stage and demo start the wind's sprite is idle; its force goes on.
void ResetWindForStage();

// First world routine of every title, play and fade frame: the background,
// one step of the wind and the gust picture.
void DrawBackgroundAndWind();
