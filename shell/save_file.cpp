#include "shell/save_file.h"

// Until a save file or a menu says otherwise, play starts at the first stage.
int8_t currentStage[3] = {1, 1, 1};
uint8_t reachedStage[3] = {1, 1, 1};
int8_t lifePerDifficulty[3] = {DEFAULT_LIFE, DEFAULT_LIFE, DEFAULT_LIFE};
uint8_t starsPerDifficulty[3] = {0, 0, 0};
uint8_t bgmEnabled = 1;
uint8_t seEnabled = 1;
uint8_t fpsShown = 0;

void AccessSaveFile(int mode) {}
