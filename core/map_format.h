// The stage map as the game and the map tools both know it: the FMF file
// (a 20-byte header and three layers of one byte per cell), what each code
// of the three layers means, and how much of each kind a map may hold
// before a table of the game is full.
//
// Platform-free: the game reads its maps through the platform's file calls
// and uses the sizes, the header fields and the code meanings from here;
// the tools and the tests build and read whole files with FmfMap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Sizes ----------------------------------------------------------------

constexpr int TILE_SIZE = 32;
constexpr int MAP_MAX_COLUMNS = 1024;
constexpr int MAP_MAX_ROWS = 1024;
constexpr int FMF_HEADER_SIZE = 20;
// The most layer data a map may declare: the game reads it in one go into
// a buffer of this size.
constexpr int FMF_BUFFER_SIZE = 262144;
// The camera and the tile window assume at least one screen of map; the
// tools refuse anything smaller.
constexpr int FMF_MIN_WIDTH = 20;
constexpr int FMF_MIN_HEIGHT = 15;

// Header fields, at these byte offsets, all little-endian.
constexpr int FMF_OFFSET_DATA_SIZE = 4;
constexpr int FMF_OFFSET_WIDTH = 8;
constexpr int FMF_OFFSET_HEIGHT = 12;
constexpr int FMF_OFFSET_CHIPS = 16;  // chip width, chip height, layer count, bits per chip
// What the tools write there; the game never reads these four bytes.
constexpr uint8_t FMF_CHIP_FIELDS[4] = {32, 32, 3, 8};

enum MapLayer { LAYER_TERRAIN = 0, LAYER_OBJECTS = 1, LAYER_MARKERS = 2 };

// ---- What a map may hold --------------------------------------------------
// The game's tables have these sizes and the loader fills them without
// growing; the map checker refuses a map that holds more.

constexpr int MAP_MAX_STAR_BLOCKS = 64;
constexpr int MAP_MAX_FLYING_STARS = 1024;  // stars burst from star blocks at once
constexpr int MAP_MAX_ITEMS = 64;           // items released from item blocks
constexpr int MAP_MAX_LIFTS = 64;
constexpr int MAP_MAX_ROUTE_MARKERS = 1024;
constexpr int MAP_MAX_ENEMIES_PER_KIND = 4096;
constexpr int MAP_MAX_SHELL_WALKERS = 64;      // each broken one leaves a blue star, and that table holds 64
constexpr int MAP_MAX_PLACED_PICKUPS = 32768;  // stars, switch-timed stars and hearts, each kind
constexpr int MAP_PIPE_COUNT = 8;              // entrance markers 16..23 lead to exit markers 24..31

// ---- Little-endian fields -------------------------------------------------

inline int32_t ReadInt32LE(const uint8_t* at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

inline void WriteInt32LE(uint8_t* at, int32_t value) {
    uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

// ---- Terrain codes (layer 0) ----------------------------------------------
// A terrain code is also the index of its picture in the tile sheet.

inline bool IsOrdinarySolid(int t) { return (t >= 24 && t <= 71) || (t >= 119 && t <= 121) || (t >= 131 && t <= 163); }
constexpr int TILE_TOGGLE_OFF_SOLID = 2;  // solid while the toggle is 0
constexpr int TILE_TOGGLE_ON_SOLID = 3;   // solid while the toggle is 1
inline bool IsHurtTile(int t) { return (t >= 4 && t <= 7) || (t >= 20 && t <= 23); }
inline bool IsLowHurtTile(int t) { return t >= 4 && t <= 7; }  // their top window sits 4 pixels lower
inline bool IsWater(int t) { return t >= 9 && t <= 11; }
inline bool IsPoison(int t) { return t >= 13 && t <= 15; }
inline bool IsMagma(int t) { return t >= 17 && t <= 19; }  // the deadly liquid
inline bool IsHazard(int t) { return IsPoison(t) || IsMagma(t); }
inline bool IsPipe(int t) { return t >= 72 && t <= 91; }
inline bool IsPipeMouth(int t) { return t >= 72 && t <= 79; }
// The mouths come in pairs, the first tile of each named here and the second
// the next code: side by side opening up (a floor mouth) or down (a ceiling
// mouth), one over the other opening left or right.
enum PipeMouthTile { TILE_MOUTH_UP = 72, TILE_MOUTH_DOWN = 74, TILE_MOUTH_LEFT = 76, TILE_MOUTH_RIGHT = 78 };
inline bool IsItemBlock(int t) { return t >= 92 && t <= 95; }
enum ItemKind { ITEM_FIRE_POWER = 1, ITEM_JUMP = 2, ITEM_AIR = 3, ITEM_BARRIER = 4 };
inline int ItemKindOfBlock(int t) { return t - 91; }
inline int ItemBlockOf(int kind) { return 91 + kind; }
inline bool IsConveyor(int t) { return t >= 96 && t <= 101; }
inline bool IsToggleBlock(int t) { return t == 102 || t == 103; }
constexpr int TILE_EMPTIED_ITEM_BLOCK = 104;
constexpr int TILE_ONE_WAY_BACK = 105;  // one-way floor that records the landing point
inline bool IsStarBlock(int t) { return t >= 106 && t <= 111; }
inline bool IsHiddenStarBlock(int t) { return t >= 109 && t <= 111; }
inline int StarBlockBurst(int t) { return (t - 106) % 3 == 0 ? 6 : (t - 106) % 3 == 1 ? 20 : 40; }
inline bool IsSwitchFloor(int t) { return t >= 112 && t <= 114; }
inline bool IsCountBlock(int t) { return t >= 115 && t <= 117; }
inline int SwitchOfFloor(int t) { return t - 112; }  // 0 A, 1 B, 2 C
inline int SwitchOfCountBlock(int t) { return t - 115; }
inline bool IsStarSwitch(int t) { return t == 118; }
inline bool IsOneWayFront(int t) { return t >= 122 && t <= 124; }
inline bool IsFadingA(int t) { return t >= 125 && t <= 127; }  // carries in the second half of the blink
inline bool IsFadingB(int t) { return t >= 128 && t <= 130; }  // carries in the first half
constexpr int TILE_BREAKABLE = 131;                            // ordinary solid, but a fireball breaks it
// Codes that mean nothing to the player's collision: empty, decoration and
// the picture-only cells of the sheet. Star blocks are the pickups' own.
inline bool IsInertForPlayer(int t) { return t == 0 || t == 1 || t == 8 || t == 12 || t == 16 || t >= 164; }
// What the walkers, the jumpers and the big flyer's shots collide with,
// whatever the switches say: not the player's set.
inline bool IsEnemySolid(int t) {
    return (t >= 2 && t <= 7) || (t >= 12 && t <= 111) || (t >= 119 && t <= 121) || (t >= 132 && t <= 163);
}

// ---- Object codes (layer 1) -----------------------------------------------
// Consumed by the loader: each spawns something and the layer is not kept.

enum ObjectCode {
    OBJ_FOLLOWER = 1,
    OBJ_THROWER = 2,
    OBJ_WALKER = 3,
    OBJ_FISH = 4,
    OBJ_CATCHER = 5,
    OBJ_SLOW_FLYER = 6,
    OBJ_JUMPER = 7,
    OBJ_BIG_FLYER = 8,
    OBJ_MOLE = 9,
    OBJ_URCHIN = 10,
    OBJ_BOAR = 11,
    OBJ_WITCH = 12,
    OBJ_LIFT_SHORT_LEFT = 17,
    OBJ_LIFT_LONG_LEFT = 18,
    OBJ_LIFT_SHORT_UP = 19,
    OBJ_LIFT_LONG_UP = 20,
    OBJ_GOAL = 21,
    OBJ_STAR = 22,
    OBJ_TIMED_STAR = 23,
    OBJ_HEART = 24,
    OBJ_START = 31,
};
inline bool IsEnemy(int o) { return o >= 1 && o <= 8; }
inline bool IsBoss(int o) { return o >= 9 && o <= 12; }
inline bool IsLift(int o) { return o >= 17 && o <= 20; }
inline int LiftWidthCells(int o) { return (o == OBJ_LIFT_LONG_LEFT || o == OBJ_LIFT_LONG_UP) ? 5 : 3; }
inline bool IsFollowerKind(int o) { return o == OBJ_FOLLOWER || o == OBJ_FISH || o == OBJ_CATCHER; }

// ---- Marker codes (layer 2) -----------------------------------------------

enum MarkerCode {
    MARK_LEFT = 1,
    MARK_RIGHT = 2,
    MARK_UP = 3,
    MARK_DOWN = 4,
    MARK_PASSABLE = 5,
    MARK_MOLE_RIGHT = 32,
    MARK_MOLE_LEFT = 33,
    MARK_WIND_OFF = 70,
    MARK_WIND_ON = 71,
    MARK_ROUTE_STOP = 72,
    MARK_SPRING = 73,
};
inline bool IsTurnMarker(int m) { return m >= 1 && m <= 4; }
inline bool IsSpeedMarker(int m) { return m >= 64 && m <= 69; }
inline bool IsRouteMarker(int m) { return IsTurnMarker(m) || IsSpeedMarker(m) || m == MARK_ROUTE_STOP; }
inline bool IsAreaMarker(int m) { return m >= 6 && m <= 15; }
inline int AreaBackgroundOf(int m) { return m - 6; }
inline bool IsEntranceMarker(int m) { return m >= 16 && m <= 23; }
inline int PipeOfEntrance(int m) { return m - 16; }
inline bool IsExitMarker(int m) { return m >= 24 && m <= 31; }
inline int PipeOfExit(int m) { return m - 24; }
inline int EntranceMarkerOf(int pipe) { return 16 + pipe; }
inline int ExitMarkerOf(int pipe) { return 24 + pipe; }
inline bool IsDurationMarker(int m) { return m >= 33 && m <= 63; }
inline int DurationFramesOf(int m) { return (m - 32) * 60; }  // 1 to 31 seconds
inline bool IsWindMarker(int m) { return m == MARK_WIND_OFF || m == MARK_WIND_ON; }

// ---- Whole map files ------------------------------------------------------

// A map held in memory by the tools and the tests.
struct FmfMap {
    int width = 0;
    int height = 0;
    // layers[k][row * width + column]
    std::vector<uint8_t> layers[3];

    void Resize(int w, int h);
    bool Inside(int column, int row) const { return column >= 0 && row >= 0 && column < width && row < height; }
    // Outside the map every layer reads 0.
    int At(int layer, int column, int row) const {
        return Inside(column, row) ? layers[layer][row * width + column] : 0;
    }
    void Set(int layer, int column, int row, int code) {
        layers[layer][row * width + column] = static_cast<uint8_t>(code);
    }
};

bool operator==(const FmfMap& a, const FmfMap& b);

// The file image: "FMF_", data size, width, height, the chip fields, then the
// layers terrain, objects, markers, each row by row. Sizes are not checked:
// a test may write a map the game must refuse.
std::vector<uint8_t> EncodeFmf(const FmfMap& map);

// Reads a file image. Any header fault (signature, sizes, chip fields, a data
// size that is not 3 x width x height or not what the file holds) is appended
// to faults as one sentence and the result is false; the map is filled only
// when the header is sound.
bool DecodeFmf(const std::vector<uint8_t>& bytes, FmfMap* map, std::vector<std::string>* faults);
