// The map checker: refuses a stage map that the game cannot load, that
// breaks a table or a rule the game relies on, or that a player cannot
// finish, with one sentence per fault naming the cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/map_format.h"

constexpr int MAP_STAGE_UNKNOWN = 0;
constexpr int MAP_STAGE_DEMO = -1;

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
bool IsBossStage(int stage);

struct MapFault {
    int column = -1, row = -1;  // -1: the fault belongs to the whole map
    std::string text;
};

// "map211.fmf (12, 9): ..." or "map211.fmf: ..."
std::string FormatMapFault(const std::string& name, const MapFault& fault);

std::vector<MapFault> CheckMap(const FmfMap& map, const MapIdentity& id);
// The header first; the map rules only when the header is sound.
std::vector<MapFault> CheckMapBytes(const std::vector<uint8_t>& bytes, const MapIdentity& id);
