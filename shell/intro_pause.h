// The intro banner and the pause screen.
#pragma once

#include "shell/stage_loop.h"

enum IntroPhase { INTRO_SLIDE_IN = 0 };

extern int introPhase;
extern int introOffsetX;
extern int introHoldFrames;

void HandlePauseKey();
// PLAY_TO_TITLE when the title key has left the stage.
PlayFrameResult RunPauseScreen();
void RunIntroBanner();
