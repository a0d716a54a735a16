#include "support/shell_globals.h"

#include "shell/frame_timing.h"
#include "shell/intro_pause.h"
#include "shell/stage_loop.h"

void ResetShellGlobals() {
    ResetPlayState(false);
    ResetPlayGlobals();
    pauseKeyWasDown = 0;
    fpsFrameCount = 0;
    fpsWindowStart = 0;
    fpsValue = 0.0f;
}
