#include "shell/pipe_warp.h"

#include "shell/fade.h"
#include "stage/pipes.h"
#include "stage/switches.h"

void WarpThroughPipe() {
    // He still stands in the entrance while the screen goes dark.
    FadeScreen(FADE_OUT);
    MovePlayerToExitPipe();
    // A running countdown switch stops: the new area starts fresh.
    switchAActive = switchATimer = 0;
    switchBActive = switchBTimer = 0;
    switchCActive = switchCTimer = 0;
    FadeScreen(FADE_IN);
    pipeWarpRequest = 0;
}
