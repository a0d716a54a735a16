// One known starting point for the game's globals in in-process tests, and
// sound handles whose starts and stops can be read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/archive_format.h"

// Puts the play state of stage play back to a running frame of the normal
// difficulty: the keyboard chosen, music, effects and the frame rate off, an
// empty 40 x 20 map, the camera at (0, 0) following, the player at rest at
// (0, 0) with no items, every switch, pipe phase and hazard return off, the
// blink timer at 0. A fixture then sets only what its cases are about. The
// shell's tests reset its state too (support/shell_globals.h).
void ResetPlayGlobals();

// Fills every music and effect handle from a small archive written for the
// test (each file a few bytes of its own name: silent without an audio
// device, yet every start and stop is logged). The archive also holds
// `more` (names below "data/", e.g. "map/map211.fmf") and stays the one the
// platform reads. Call once per test program.
void LoadLoggedSounds(const std::string& testName, const std::vector<archive::Entry>& more = {});

// A tile sheet whose every cell is one colour of its own, in tileGraph.
void LoadColouredTiles();
uint32_t TileColour(int code);
// A picture of one colour, as if loaded from a PNG.
int LoadPlainGraph(int width, int height, uint32_t colour);
// "play data/sound/jump.mp3 back", "stop data/bgm/stage1.mp3", ... in the
// order they happened since the last ClearSoundLog().
const std::vector<std::string>& SoundLog();
void ClearSoundLog();
// How often a line equal to `line` was logged.
int SoundLogCount(const std::string& line);
