// The asset handle tables: every texture, tile cell, music and sound effect.
#pragma once

constexpr int TEXTURE_SLOTS = 49;
constexpr int TILE_CELLS = 240;
constexpr int BGM_COUNT = 7;
constexpr int SOUND_COUNT = 15;

extern int textureHandles[TEXTURE_SLOTS];
extern int tileGraph[TILE_CELLS];
extern int bgmHandles[BGM_COUNT];
extern int soundHandles[SOUND_COUNT];
extern int hammerVoice2;
extern int magicBallGraph;

// The file of each texture slot (null for the slots that hold nothing).
extern const wchar_t* const textureFiles[TEXTURE_SLOTS];
extern const wchar_t* const bgmFiles[BGM_COUNT];
extern const wchar_t* const soundFiles[SOUND_COUNT];
extern const int soundVoices[SOUND_COUNT];

void LoadTextures();
void LoadSounds();
