#include "shell/clear_gameover.h"

int clearOffset = 0;
int continueTimer = 0;
int continueCursor = 0;

PlayFrameResult RunClearBanner() { return PLAY_CONTINUE; }
PlayFrameResult RunGameOverSequence() { return PLAY_CONTINUE; }
