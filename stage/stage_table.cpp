/*
 * Turns a difficulty and stage number into a map file path, and loads such a file into the tile
 * grid. ReadStageMap works through the globals below: the header fields first, then the layer data
 * into fmfBuffer, and only once the checks have passed the copy into tileMap. StageGrid hands out
 * pointers into that same tileMap together with the current map's size, so it has to be called
 * again after a load that changes the size.
 */
#include "stage/stage_table.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/fatal.h"
#include "common/play_state.h"
#include "platform/platform.h"

// The row order has to agree with the arithmetic in GetStageMapPath: stage 7 gives world 2, second
// stage there, and row 7 reads 2-2.
const StageDefinition stageDefinitions[STAGE_COUNT + 1] = {
    {L"", L"", 0, GIMMICK_NONE, 0},
    {L"1-1", L"出発の始まり", 1, GIMMICK_NONE, 0},
    {L"1-2", L"リフトでゴー！！", 1, GIMMICK_NONE, 0},
    {L"1-3", L"毒沼に気をつけろ！！", 1, GIMMICK_NONE, 0},
    {L"1-4", L"ハンマー投げてくる奴に気をつけろ！！", 1, GIMMICK_NONE, 0},
    {L"1-5(ボス)", L"巨大モグラとの戦い", 1, GIMMICK_NONE, 0},
    {L"2-1", L"さあっ 海だ 泳ごう！！", 2, GIMMICK_NONE, 1},
    {L"2-2", L"時間で消えるブロック", 0, GIMMICK_NONE, 1},
    {L"2-3", L"ファイヤーボールでさかなくんをガンガン倒せ！！", 0, GIMMICK_NONE, 1},
    {L"2-4", L"動く床に注意しよう！！", 0, GIMMICK_NONE, 1},
    {L"2-5(ボス)", L"巨大ウニとの戦い", 2, GIMMICK_NONE, 1},
    {L"3-1", L"強風に注意せよ！！", 3, GIMMICK_WIND, 2},
    {L"3-2", L"金メッキの塔", 1, GIMMICK_NONE, 2},
    {L"3-3", L"雲の上", 5, GIMMICK_NONE, 2},
    {L"3-4", L"ゆうれいに当たらないようにゴールしよう！！", 6, GIMMICK_NONE, 2},
    {L"3-5(ボス)", L"巨大イノシシとの戦い", 1, GIMMICK_NONE, 2},
    {L"4-1", L"マグマに気をつけろ！！", 7, GIMMICK_NONE, 3},
    {L"4-2", L"難関アスレチック", 1, GIMMICK_NONE, 3},
    {L"4-3", L"さてクイズだ！！魚が何匹いるのか数えよう！！", 0, GIMMICK_NONE, 3},
    {L"4-4", L"低重力！！ 宇宙ステージ", 8, GIMMICK_SPACE, 3},
    {L"4-5(ボス)", L"超巨人魔女との戦い", 9, GIMMICK_NONE, 3},
};
const StageDefinition demoStageDefinition = {L"デモ", L"デモ", 1, GIMMICK_NONE, -1};

TileGrid tileMap;

int stageFileHandle = 0;
char fmfSignature[4];
int32_t fmfDataSize = 0;
int32_t mapWidth = 0;
int32_t mapHeight = 0;
int32_t fmfLayerSize = 0;
uint8_t fmfBuffer[FMF_BUFFER_SIZE];

bool GetStageMapPath(int difficulty, int stage, wchar_t* path, int pathLength) {
    // Tested before the range check, which would reject -1. The difficulty plays no part here.
    if (stage == DEMO_STAGE) {
        std::swprintf(path, pathLength, L"data/map/demomap.fmf");
        return true;
    }
    if (stage < 1 || stage > STAGE_COUNT || difficulty < 0 || difficulty > 2) return false;
    // Five stages to a world, counted from 1: stage 13 gives 12 / 5 + 1 = 3 and 12 % 5 + 1 = 3, so
    // difficulty 0 reads map133.fmf. Without the - 1, stage 5 would land in world 2.
    int world = (stage - 1) / 5 + 1;
    int stageInWorld = (stage - 1) % 5 + 1;
    std::swprintf(path, pathLength, L"data/map/map%d%d%d.fmf", difficulty + 1, world, stageInWorld);
    return true;
}

static void FailStageLoad() {
    // A failed open leaves handle 0 and a good read has closed the file
    // already; the platform ignores both, so nothing stays open.
    FileRead_close(stageFileHandle);
    ShowFatalError(L"ステージの読み込みに失敗しました。");
}

void ReadStageMap(const wchar_t* path) {
    stageFileHandle = FileRead_open(path);
    if (stageFileHandle == 0) FailStageLoad();

    // Each field is read at its own absolute offset; bytes 16 to 19 are passed over and the layers
    // start at 20. The numbers go into int32_t as they lie, so the file must have the host's byte
    // order.
    FileRead_seek(stageFileHandle, 0, SEEK_SET);
    FileRead_read(fmfSignature, 4, stageFileHandle);
    FileRead_seek(stageFileHandle, 4, SEEK_SET);
    FileRead_read(&fmfDataSize, 4, stageFileHandle);
    FileRead_seek(stageFileHandle, 8, SEEK_SET);
    FileRead_read(&mapWidth, 4, stageFileHandle);
    FileRead_seek(stageFileHandle, 12, SEEK_SET);
    FileRead_read(&mapHeight, 4, stageFileHandle);
    // The header is the file's word only: a size that does not fit the buffer
    // is never read, and a short read is a broken file, not the tail of the
    // previous map.
    bool sizeFits = fmfDataSize > 0 && fmfDataSize <= FMF_BUFFER_SIZE;
    int bytesRead = 0;
    if (sizeFits) {
        FileRead_seek(stageFileHandle, 20, SEEK_SET);
        bytesRead = FileRead_read(fmfBuffer, fmfDataSize, stageFileHandle);
    }
    // The data holds three equal layers: 900 bytes make layers of 300, with the markers starting
    // at byte 600.
    fmfLayerSize = fmfDataSize / 3;
    FileRead_close(stageFileHandle);

    if (std::memcmp(fmfSignature, "FMF_", 4) != 0) FailStageLoad();
    // The column and row limits keep the copy inside tileMap; the last test makes each layer at
    // least mapWidth * mapHeight bytes long.
    bool sizesValid = sizeFits && bytesRead == fmfDataSize && mapWidth >= 1 &&
                      mapWidth <= MAP_MAX_COLUMNS && mapHeight >= 1 && mapHeight <= MAP_MAX_ROWS &&
                      static_cast<int64_t>(fmfDataSize) >= 3LL * mapWidth * mapHeight;
    if (!sizesValid) FailStageLoad();

    const uint8_t* terrain = fmfBuffer;
    const uint8_t* markers = fmfBuffer + 2 * fmfLayerSize;
    // The file runs row by row while tileMap is indexed column first, so rows must be the outer
    // loop for the pointer to advance in step.
    for (int row = 0; row < mapHeight; row++) {
        for (int column = 0; column < mapWidth; column++) {
            tileMap[column][row][0] = *terrain++;
        }
    }
    for (int row = 0; row < mapHeight; row++) {
        for (int column = 0; column < mapWidth; column++) {
            tileMap[column][row][2] = *markers++;
        }
    }
}

MoveGrid StageGrid() {
    MoveGrid grid;
    grid.terrain = &tileMap[0][0][LAYER_TERRAIN];
    grid.markers = &tileMap[0][0][LAYER_MARKERS];
    // Strides follow the array's full extent, not the current map: one row down is 3 bytes on, one
    // column right MAP_MAX_ROWS * 3.
    grid.columnStride = MAP_MAX_ROWS * 3;
    grid.rowStride = 3;
    grid.width = mapWidth;
    grid.height = mapHeight;
    grid.maxColumns = MAP_MAX_COLUMNS;
    grid.maxRows = MAP_MAX_ROWS;
    return grid;
}
