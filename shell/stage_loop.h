// The stage loop, the play frame and the per-stage reset.
#pragma once

enum ClearState { CLEAR_NONE = 0, CLEAR_DESCENDING = 1, CLEAR_HOLDING = 2 };
enum GameOverState { GAME_OVER_NONE = 0, GAME_OVER_FADING = 1, GAME_OVER_WAITING = 2, GAME_OVER_PROMPT = 3 };
// An entering phase plus 4 is the matching leaving phase.
enum WarpState {
    WARP_NONE = 0,
    WARP_ENTER_DOWN = 1,
    WARP_ENTER_UP = 2,
    WARP_ENTER_RIGHT = 3,
    WARP_ENTER_LEFT = 4,
    WARP_EXIT_DOWN = 5,
    WARP_EXIT_UP = 6,
    WARP_EXIT_RIGHT = 7,
    WARP_EXIT_LEFT = 8,
};

extern int paused;
extern int stageRunning;
extern int clearState;
extern int gameOverState;
extern int warpState;

// What follows a stage: another stage (the next one after a clear, or the
// same one again), the title, or the normal exit.
enum StageResult { STAGE_AGAIN, STAGE_TITLE, STAGE_EXIT };
// What a play frame asks of the stage loop.
enum PlayFrameResult { PLAY_CONTINUE, PLAY_LEAVE, PLAY_TO_TITLE };

StageResult RunStage();
PlayFrameResult RunPlayFrame();
void ResetPlayState(bool demo);
void StartStageClear(bool withSound);
