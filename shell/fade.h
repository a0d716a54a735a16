// Fading the screen to or from black while the world goes on.
#pragma once

enum FadeDirection { FADE_OUT = 0, FADE_IN = 1 };

void FadeScreen(int direction);
