// The title loop over the self-playing demo stage.
#pragma once

#include "common/play_state.h"

// The title entry and the title loop; returns when a menu starts play or the
// window has closed.
void RunTitleScreen();
