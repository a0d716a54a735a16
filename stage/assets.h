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

// The effects by slot of soundHandles.
enum SoundEffect {
    SOUND_JUMP = 0,
    SOUND_STAR = 1,
    SOUND_DAMAGE = 2,
    SOUND_ITEM_BLOCK = 3,
    SOUND_HAMMER = 4,
    SOUND_PIPE = 5,
    SOUND_SELECT1 = 6,
    SOUND_SELECT2 = 7,
    SOUND_WATER = 8,
    SOUND_WIND = 9,
    SOUND_HEART = 10,
    SOUND_POISON = 11,
    SOUND_SWITCH = 12,
    SOUND_SWITCH_COUNT = 13,
    SOUND_STAGE_CLEAR = 14,
};

// Plays an effect once from its start, only while sound effects are on.
void PlaySoundEffect(int slot);

void LoadTextures();
void LoadSounds();
