// The clear banner, the game over and the continue prompt.
#pragma once

#include "shell/stage_loop.h"

extern int clearOffset;
extern int continueTimer;
extern int continueCursor;

// At every stage and demo start: no banner offset, the prompt's count and
// cursor at 0.
void ResetClearAndGameOver();

// PLAY_LEAVE when the held banner has ended the play frames.
PlayFrameResult RunClearBanner();
// PLAY_TO_TITLE when the continue was refused.
PlayFrameResult RunGameOverSequence();
