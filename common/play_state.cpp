#include "common/play_state.h"

int titleMode = 0;
int paused = 0;
int stageRunning = 0;
int clearState = CLEAR_NONE;
int gameOverState = GAME_OVER_NONE;
int warpState = WARP_NONE;

int inputDevice = INPUT_KEYBOARD;
int padState = 0;
int difficulty = DIFFICULTY_EASY;

// Until a save file or a menu says otherwise, play starts at the first stage.
int8_t currentStage[DIFFICULTY_COUNT] = {1, 1, 1};
uint8_t reachedStage[DIFFICULTY_COUNT] = {1, 1, 1};
int8_t lifePerDifficulty[DIFFICULTY_COUNT] = {DEFAULT_LIFE, DEFAULT_LIFE, DEFAULT_LIFE};
uint8_t starsPerDifficulty[DIFFICULTY_COUNT] = {0, 0, 0};
uint8_t bgmEnabled = 1;
uint8_t seEnabled = 1;
uint8_t fpsShown = 0;

int blinkTimer = 0;
int pulseDirection = 0;

void ChangeLife(int delta) {
    // Summed as int so the total can pass the byte's range before the clamp: 120 plus 10 gives
    // 130, stored as 127.
    int life = lifePerDifficulty[difficulty] + delta;
    if (life > INT8_MAX) life = INT8_MAX;
    if (life < INT8_MIN) life = INT8_MIN;
    lifePerDifficulty[difficulty] = static_cast<int8_t>(life);
}

void ResetSceneForStage(bool demo) {
    stageRunning = demo ? 1 : 0;
    clearState = CLEAR_NONE;
    gameOverState = GAME_OVER_NONE;
    if (!demo) warpState = WARP_NONE;
    blinkTimer = 0;
    pulseDirection = 0;
}
