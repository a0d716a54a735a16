// The asset handle tables: every texture, tile cell, music and sound effect.
#pragma once

constexpr int TEXTURE_SLOTS = 49;
constexpr int TILE_CELLS = 240;
constexpr int BGM_COUNT = 7;
constexpr int SOUND_COUNT = 15;

// The texture slots by what they hold; 1, 34, 39 and 45 to 47 stay empty.
enum TextureSlot {
    TEX_PLAYER = 0,
    TEX_BG_00 = 2,
    TEX_BG_01 = 3,
    TEX_BG_02 = 4,
    TEX_BG_03 = 5,
    TEX_STAGE_CLEAR = 6,
    TEX_GAME_OVER = 7,
    TEX_GOAL_FLAG = 8,
    TEX_PAUSE = 9,
    TEX_HP_BAR = 10,
    TEX_ENEMY1 = 11,  // kinds 1 to 8 follow in order
    TEX_ENEMY2 = 12,
    TEX_ENEMY3 = 13,
    TEX_ENEMY4 = 14,
    TEX_ENEMY5 = 15,
    TEX_ENEMY6 = 16,
    TEX_ENEMY7 = 17,
    TEX_ENEMY8 = 18,
    TEX_STAR = 19,
    TEX_LIFT = 20,
    TEX_LIFT_LONG = 21,
    TEX_HAMMER = 22,
    TEX_BOSS_HP_BAR = 23,
    TEX_COUNT_BLOCK = 24,
    TEX_HEART = 25,
    TEX_AIR_BAR = 26,
    TEX_BLUE_STAR = 27,
    TEX_ITEM = 28,
    TEX_STAR_SWITCH = 29,
    TEX_BOSS1 = 30,  // bosses 1 to 4 follow in order
    TEX_BOSS2 = 31,
    TEX_BOSS3 = 32,
    TEX_BOSS4 = 33,
    TEX_WIND = 35,
    TEX_HEART2 = 36,
    TEX_GAME_TITLE = 37,
    TEX_BARRIER = 38,
    TEX_BG_04 = 40,
    TEX_BG_05 = 41,
    TEX_BG_06 = 42,
    TEX_BG_07 = 43,
    TEX_BG_08 = 44,
    TEX_ALL_STAGE_CLEAR = 48,
};

// The music slots: one per world, then the boss, the staff roll and the title.
enum BgmSlot {
    BGM_STAGE1 = 0,
    BGM_STAGE2 = 1,
    BGM_STAGE3 = 2,
    BGM_STAGE4 = 3,
    BGM_BOSS = 4,
    BGM_STAFF_ROLL = 5,
    BGM_TITLE = 6,
};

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
