// Pipe travel and the return after a hazard.
#pragma once

#include "common/play_state.h"

// Pipe-mouth contacts summed by the terrain collision: exactly one of these
// values means the player touches both halves of one mouth and nothing else.
constexpr int PIPE_MOUTH_BELOW = 3;
constexpr int PIPE_MOUTH_ABOVE = 12;
constexpr int PIPE_MOUTH_RIGHT = 48;
constexpr int PIPE_MOUTH_LEFT = 192;

extern int pipeContactBits;
extern int pipeFrames;
extern int pipeWarpRequest;
extern int fellIntoHazard;
// The exit of the pipe entrance last overlapped; never reset between stages.
extern float pipeDestX, pipeDestY;
// Where the player last landed (set by the terrain collision); the return
// after a hazard flies him back here. Never reset between stages.
extern float lastLandX, lastLandY;

// At every stage and demo start: no mouth touched, no pipe frames counted,
// no return after a hazard.
void ResetPipesForStage();

// The steps of the player step that run these states, in the order the
// player step calls them.
void CountPipeFrame();
void EnterPipeAtMouth();
void EndPipePhases();
void EndPipePhasesOnTitle();
// True while a pipe phase runs; the player then moved 2 px and nothing else.
bool TravelThroughPipe();
void StartGameOverWhenLifeIsGone();
void ReturnAfterHazard();

// What the pipe warp does between its two fades: the player at the exit pipe,
// speeds and the phase switched to leaving, the area's background and wind,
// the camera centred on him. The countdown switches are not touched.
void MovePlayerToExitPipe();
