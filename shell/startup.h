// Entry and start-up and the normal exit.
#pragma once

#include "common/fatal.h"
#include "common/play_state.h"

constexpr int BGM_VOLUME = 160;

extern int font28, font40, font24, font18;

// The four fonts of the game.
void CreateFonts();
// Points every path below "data/" into data.bin, with the key restored.
void OpenDataArchive();

// Releases every graphic and sound handle, then shuts the library down.
void NormalExit();
