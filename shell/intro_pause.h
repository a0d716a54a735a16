// The intro banner and the pause screen.
#pragma once

#include "shell/stage_loop.h"

enum IntroPhase { INTRO_SLIDE_IN = 0, INTRO_HOLD = 1, INTRO_SLIDE_OUT = 2 };

extern int pauseKeyWasDown;
extern int introPhase;
extern int introOffsetX;
extern int introHoldFrames;

// At every stage and demo start the banner waits to slide in.
void ResetIntroBanner();

void HandlePauseKey();
// PLAY_TO_TITLE when the title key has left the stage (faded out, save reloaded).
PlayFrameResult RunPauseScreen();
void RunIntroBanner();
