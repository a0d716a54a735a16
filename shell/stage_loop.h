// The stage loop, the play frame and the per-stage reset.
#pragma once

#include "common/play_state.h"

// What follows a stage: another stage (the next one after a clear, or the
// same one again), the title, or the normal exit.
enum StageResult { STAGE_AGAIN, STAGE_TITLE, STAGE_EXIT };
// What a play frame asks of the stage loop.
enum PlayFrameResult { PLAY_CONTINUE, PLAY_LEAVE, PLAY_TO_TITLE };

StageResult RunStage();
PlayFrameResult RunPlayFrame();
// The per-stage reset list, run right after every load: each area's own
// reset in turn. The title demo (demo true) starts running at once and keeps
// the pipe phase and the jump item.
void ResetPlayState(bool demo);
// Every start of a stage or of the title demo: the shell's flags before the
// load (no pause, no boss, no gimmick), the load, then ResetPlayState.
void StartStage(int stage, bool demo);
void StartStageClear(bool withSound);
// The goal flag and its touch test, and the four boss-defeated tests, of the
// play frame and the title frame (whose clears are silent).
void DrawGoalFlagAndTestGoal(bool withSound);
void TestBossDefeats(bool withSound);
