// The save file "save.dat": progress and options.
#pragma once

#include <cstdint>

enum SaveMode { SAVE_LOAD = 0, SAVE_STORE = 1 };
constexpr int DEFAULT_LIFE = 6;

extern int8_t currentStage[3];
extern uint8_t reachedStage[3];
extern int8_t lifePerDifficulty[3];
extern uint8_t starsPerDifficulty[3];
extern uint8_t bgmEnabled;
extern uint8_t seEnabled;
extern uint8_t fpsShown;

void AccessSaveFile(int mode);
