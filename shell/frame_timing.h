// Frame pacing at 60 frames per second, the frame-rate measurement and the blink timer.
#pragma once

#include "common/play_state.h"

constexpr int FPS_WINDOW = 60;

extern int fpsFrameCount;
extern int fpsWindowStart;
extern float fpsValue;

void UpdateFpsCounter();
void WaitForNextFrame();
void StepBlinkTimer();
void DrawFrameRate();
