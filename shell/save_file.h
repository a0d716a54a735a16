// The save file "save.dat": progress and options.
#pragma once

#include "common/play_state.h"

enum SaveMode { SAVE_LOAD = 0, SAVE_STORE = 1 };

void AccessSaveFile(int mode);
