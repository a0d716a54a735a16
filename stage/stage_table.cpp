#include "stage/stage_table.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/fatal.h"
#include "common/play_state.h"
#include "platform/platform.h"

TileGrid tileMap;

int stageFileHandle = 0;
char fmfSignature[4];
int32_t fmfDataSize = 0;
int32_t mapWidth = 0;
int32_t mapHeight = 0;
int32_t fmfLayerSize = 0;
uint8_t fmfBuffer[FMF_BUFFER_SIZE];

bool GetStageMapPath(int difficulty, int stage, wchar_t* path, int pathLength) {
    char name[16];
    if (!StageMapFileName(difficulty, stage, name, sizeof name)) return false;
    std::swprintf(path, pathLength, L"data/map/%s", name);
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
    fmfLayerSize = fmfDataSize / 3;
    FileRead_close(stageFileHandle);

    if (std::memcmp(fmfSignature, "FMF_", 4) != 0) FailStageLoad();
    bool sizesValid = sizeFits && bytesRead == fmfDataSize && mapWidth >= 1 && mapWidth <= MAP_MAX_COLUMNS &&
                      mapHeight >= 1 && mapHeight <= MAP_MAX_ROWS &&
                      static_cast<int64_t>(fmfDataSize) >= 3LL * mapWidth * mapHeight;
    if (!sizesValid) FailStageLoad();

    const uint8_t* terrain = fmfBuffer;
    const uint8_t* markers = fmfBuffer + 2 * fmfLayerSize;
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
