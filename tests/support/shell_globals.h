// One known starting point for the shell's tests: stage play's globals as
// ResetPlayGlobals leaves them, and the shell's at a stage start (the intro
// banner, the clear banner and the continue prompt at rest, the pause key up,
// the frame-rate count at 0).
#pragma once

#include "support/play_globals.h"

void ResetShellGlobals();
