// Frame pacing at 60 frames per second, the frame-rate measurement and the blink timer.
#pragma once

constexpr int FPS_WINDOW = 60;

extern int fpsFrameCount;
extern int fpsWindowStart;
extern float fpsValue;
extern int blinkTimer;
extern int pulseDirection;

void UpdateFpsCounter();
void WaitForNextFrame();
void StepBlinkTimer();
void DrawFrameRate();
