// The play state that stage play and the shell both read, in one place: the
// scene flags the shell drives, the chosen device and difficulty, progress and
// options as save.dat holds them, and the blink timer. Owned by the shell
// unless a comment says otherwise; stage play reads it and changes only what
// its routines are meant to change (the life, the stars, the warp phase).
#pragma once

#include <cstdint>

#define GAME_TITLE L"ぬるぺこ大冒険"

// ---- Scene flags ------------------------------------------------------------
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

extern int titleMode;  // 1 while the title runs over the demo stage
extern int paused;
extern int stageRunning;  // set once the intro banner has left
extern int clearState;
extern int gameOverState;
extern int warpState;  // the player routine enters and leaves pipes; the shell warps

// At every stage start and title-demo start: the scene flags and the blink
// timer at their start values; the demo runs at once, without the intro
// banner, and keeps a pipe phase left over from play.
void ResetSceneForStage(bool demo);

// Almost every actor moves, counts and animates only in a running frame, and
// draws in every frame.
inline bool IsRunningFrame() {
    return paused == 0 && stageRunning == 1 && clearState == CLEAR_NONE && gameOverState == GAME_OVER_NONE;
}

// ---- Device and difficulty -------------------------------------------------
enum InputDevice { INPUT_KEYBOARD = 0, INPUT_CONTROLLER = 1 };
enum Difficulty { DIFFICULTY_EASY = 0, DIFFICULTY_NORMAL = 1, DIFFICULTY_HARD = 2 };
constexpr int DIFFICULTY_COUNT = 3;

extern int inputDevice;
extern int padState;  // the joypad reading sampled last
extern int difficulty;

// ---- Progress and options (the fields of save.dat) -------------------------
constexpr int DEFAULT_LIFE = 6;

extern int8_t currentStage[DIFFICULTY_COUNT];   // stage to play next
extern uint8_t reachedStage[DIFFICULTY_COUNT];  // highest stage reached, 21 after the staff roll
extern int8_t lifePerDifficulty[DIFFICULTY_COUNT];
extern uint8_t starsPerDifficulty[DIFFICULTY_COUNT];
extern uint8_t bgmEnabled;
extern uint8_t seEnabled;
extern uint8_t fpsShown;

// Adds to the life of the current difficulty. The life is a signed byte:
// the sum saturates at its range instead of wrapping, so no run of gains or
// losses can turn a full life into a game over or the other way round.
void ChangeLife(int delta);

// ---- Blink timer -------------------------------------------------------------
// 0..255 and back, one step per play frame: fading blocks, the blinking
// prompts and the invincibility blink read it.
extern int blinkTimer;
extern int pulseDirection;
