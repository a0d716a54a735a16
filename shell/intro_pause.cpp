#include "shell/intro_pause.h"

int introPhase = INTRO_SLIDE_IN;
int introOffsetX = 640;
int introHoldFrames = 0;

void HandlePauseKey() {}
PlayFrameResult RunPauseScreen() { return PLAY_CONTINUE; }
void RunIntroBanner() {}
