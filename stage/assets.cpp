#include "stage/assets.h"

#include "common/play_state.h"
#include "platform/platform.h"

// LoadTextures passes over the null entries, so their handles stay 0.
int textureHandles[TEXTURE_SLOTS];
int tileGraph[TILE_CELLS];
int bgmHandles[BGM_COUNT];
int soundHandles[SOUND_COUNT];
int hammerVoice2 = 0;
int magicBallGraph = 0;

// Drawing code addresses the slots by number; 1, 34, 39 and 45 to 47 stay empty.
const wchar_t* const textureFiles[TEXTURE_SLOTS] = {
    L"data/texture/my_chara.png",
    nullptr,
    L"data/texture/bg_00.png",
    L"data/texture/bg_01.png",
    L"data/texture/bg_02.png",
    L"data/texture/bg_03.png",
    L"data/texture/stageclear.png",
    L"data/texture/gameover.png",
    L"data/texture/goalflag.png",
    L"data/texture/pause.png",
    L"data/texture/hp_bar.png",
    L"data/texture/enemy1.png",
    L"data/texture/enemy2.png",
    L"data/texture/enemy3.png",
    L"data/texture/enemy4.png",
    L"data/texture/enemy5.png",
    L"data/texture/enemy6.png",
    L"data/texture/enemy7.png",
    L"data/texture/enemy8.png",
    L"data/texture/star.png",
    L"data/texture/lift.png",
    L"data/texture/lift2.png",
    L"data/texture/hammer.png",
    L"data/texture/boss_hp_bar.png",
    L"data/texture/countblock.png",
    L"data/texture/heart.png",
    L"data/texture/air_bar.png",
    L"data/texture/bluestar.png",
    L"data/texture/item.png",
    L"data/texture/starswitch.png",
    L"data/texture/boss1.png",
    L"data/texture/boss2.png",
    L"data/texture/boss3.png",
    L"data/texture/boss4.png",
    nullptr,
    L"data/texture/wind.png",
    L"data/texture/heart2.png",
    L"data/texture/gametitle.png",
    L"data/texture/barrier.png",
    nullptr,
    L"data/texture/bg_04.png",
    L"data/texture/bg_05.png",
    L"data/texture/bg_06.png",
    L"data/texture/bg_07.png",
    L"data/texture/bg_08.png",
    nullptr,
    nullptr,
    nullptr,
    L"data/texture/allstageclear.png",
};

const wchar_t* const bgmFiles[BGM_COUNT] = {
    L"data/bgm/stage1.mp3", L"data/bgm/stage2.mp3",      L"data/bgm/stage3.mp3", L"data/bgm/stage4.mp3",
    L"data/bgm/boss.mp3",   L"data/bgm/staffcredit.mp3", L"data/bgm/title.mp3",
};

const wchar_t* const soundFiles[SOUND_COUNT] = {
    L"data/sound/jump.mp3",   L"data/sound/star.mp3",        L"data/sound/statusdown.mp3", L"data/sound/itemblock.mp3",
    L"data/sound/hammer.mp3", L"data/sound/pipe.mp3",        L"data/sound/select1.mp3",    L"data/sound/select2.mp3",
    L"data/sound/water.mp3",  L"data/sound/wind.mp3",        L"data/sound/heart.mp3",      L"data/sound/poison.mp3",
    L"data/sound/switch.mp3", L"data/sound/switchcount.mp3", L"data/sound/stageclear.mp3",
};

// Water and wind have one voice, so playing them again restarts them.
const int soundVoices[SOUND_COUNT] = {3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 3, 3, 3, 3, 3};

// Returns without waiting for the sound to end. The flag is tested only here at the start, so
// switching effects off does not cut one already playing. The slot is not range-checked.
void PlaySoundEffect(int slot) {
    if (seEnabled == 1) PlaySoundMem(soundHandles[slot], DX_PLAYTYPE_BACK, TRUE);
}

void LoadTextures() {
    textureHandles[TEX_PLAYER] = LoadGraph(textureFiles[TEX_PLAYER], TRUE);
    // The sheet is cut into 16 columns and 15 rows of 32 pixels, 512 by 480 in all, numbered row
    // by row: column 3 of row 2 is cell 2 * 16 + 3 = 35. 16 * 15 must equal TILE_CELLS.
    LoadDivGraph(L"data/texture/tile.png", TILE_CELLS, 16, 15, 32, 32, tileGraph);
    for (int slot = 2; slot < TEXTURE_SLOTS; slot++) {
        if (textureFiles[slot]) textureHandles[slot] = LoadGraph(textureFiles[slot], TRUE);
    }
}

void LoadSounds() {
    for (int i = 0; i < BGM_COUNT; i++) bgmHandles[i] = LoadSoundMem(bgmFiles[i], 1);
    // The voice count is how many copies can sound at once: three jumps may overlap.
    for (int i = 0; i < SOUND_COUNT; i++) soundHandles[i] = LoadSoundMem(soundFiles[i], soundVoices[i]);
}
