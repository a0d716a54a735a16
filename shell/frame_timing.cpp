#include "shell/frame_timing.h"

#include "core/movement.h"
#include "platform/platform.h"

int fpsFrameCount = 0;
int fpsWindowStart = 0;
float fpsValue = 0.0f;

// The clock is 31 bits wide: differences are taken modulo 2^31 so a wrap
// never turns into a wait of weeks.
static int ElapsedSinceWindowStart(int now) { return (now - fpsWindowStart) & 0x7FFFFFFF; }

void UpdateFpsCounter() {
    if (fpsFrameCount == 0) fpsWindowStart = GetNowCount();
    if (fpsFrameCount != FPS_WINDOW) {
        fpsFrameCount += 1;
        return;
    }
    int now = GetNowCount();
    int elapsed = ElapsedSinceWindowStart(now);
    // A window measured as 0 ms keeps the last figure instead of dividing by zero.
    if (elapsed > 0) fpsValue = 1000.0f / (static_cast<float>(elapsed) / 60.0f);
    fpsWindowStart = now;
    fpsFrameCount = 1;
}

void WaitForNextFrame() {
    int elapsed = ElapsedSinceWindowStart(GetNowCount());
    int wait = fpsFrameCount * 1000 / 60 - elapsed;
    // One frame slot at most: a stall is never followed by a long sleep.
    if (wait > 17) wait = 17;
    if (wait > 0) WaitTimer(wait);
}

void StepBlinkTimer() { StepBlink(blinkTimer, pulseDirection); }

void DrawFrameRate() { DrawFormatString(560, 464, GetColor(255, 255, 255), L"%.2fFPS", static_cast<double>(fpsValue)); }
