// The stage table (core/stage_table.h, shared with the tools), the map-file
// path, the FMF map file and the tile grid.
#pragma once

#include <cstdint>

#include "core/map_format.h"
#include "core/movement.h"
#include "core/stage_table.h"

// tileMap[column][row][layer]: layer 0 terrain, layer 2 markers; layer 1 is
// never kept. Cells outside the current map keep what a larger map left.
using TileGrid = uint8_t[MAP_MAX_COLUMNS][MAP_MAX_ROWS][3];
extern TileGrid tileMap;

extern int stageFileHandle;
extern char fmfSignature[4];
extern int32_t fmfDataSize;
extern int32_t mapWidth;
extern int32_t mapHeight;
extern int32_t fmfLayerSize;
extern uint8_t fmfBuffer[FMF_BUFFER_SIZE];

// The code of one cell of the current map (layer 0 terrain, 2 markers). A
// cell outside [0, mapWidth) x [0, mapHeight) counts as empty: moving things
// above or left of the map see the same nothing as beyond its other edges.
inline int MapCellAt(int column, int row, int layer) {
    if (column < 0 || row < 0 || column >= mapWidth || row >= mapHeight) return 0;
    return tileMap[column][row][layer];
}

// "data/map/mapDWS.fmf" for stages 1 to 20, "data/map/demomap.fmf" for the
// demo. Writes at most 32 wide characters; false for any other stage number.
bool GetStageMapPath(int difficulty, int stage, wchar_t* path, int pathLength);
// Reads, checks and copies a map into tileMap; a bad file ends the program.
void ReadStageMap(const wchar_t* path);

// The current map as the movement core reads it.
MoveGrid StageGrid();
