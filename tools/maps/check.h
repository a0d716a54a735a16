// The map checker: refuses a stage map that the game cannot load, that
// breaks a table or a rule the game relies on, or that a player cannot
// finish, with one sentence per fault naming the cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/map_format.h"
#include "core/movement.h"
#include "core/routes.h"
#include "core/stage_table.h"

constexpr int MAP_STAGE_UNKNOWN = 0;
constexpr int MAP_STAGE_DEMO = DEMO_STAGE;

struct MapIdentity {
    std::string name;               // shown in every message, e.g. "map211.fmf"
    int stage = MAP_STAGE_UNKNOWN;  // 1..20, MAP_STAGE_DEMO, or unknown
    int difficulty = 1;             // 0 easy, 1 normal, 2 hard
};

// "map{D}{W}{S}.fmf" and "demomap.fmf"; any other name is an unknown map,
// checked by the rules that hold for every map.
MapIdentity IdentifyMapFile(const std::string& fileName);
std::string StageMapFileName(int stage, int difficulty);
std::string StageCodeText(int stage);  // "1-1" .. "4-5", "demo"

struct MapFault {
    int column = -1, row = -1;  // -1: the fault belongs to the whole map
    std::string text;
};

// "map211.fmf (12, 9): ..." or "map211.fmf: ..."
std::string FormatMapFault(const std::string& name, const MapFault& fault);

std::vector<MapFault> CheckMap(const FmfMap& map, const MapIdentity& id);
// The header first; the map rules only when the header is sound.
std::vector<MapFault> CheckMapBytes(const std::vector<uint8_t>& bytes, const MapIdentity& id);

// ---- The game's rules as the checker places them on a map --------------
// Each takes the object's cell, as the game's stage loader spawns it there.

struct BoxAround {
    float left, right, top, bottom;  // every bound strict
};
// The box the player's top-left enters to wake a boss (objects 9 to 12).
BoxAround BossWakeTarget(int bossObject, int column, int row);
// The player at the body takes the placed star or the heart of this cell.
bool TouchesPlacedStar(const MoveBody& body, int column, int row);
bool TouchesHeart(const MoveBody& body, int column, int row);

// A route follower of the demo map (kinds 1, 4 and 5) as the demo check
// walks it: it sets off from its cell's corner.
struct DemoFollower {
    int kind = 0;
    int x = 0, y = 0;
    int direction = DIR_RIGHT;
    int speed = FOLLOWER_START_SPEED;
};
// One frame: the marker under its corner, then the move.
void StepDemoFollower(DemoFollower& follower, const FmfMap& map);
bool TouchesFollower(const MoveBody& body, const DemoFollower& follower);
