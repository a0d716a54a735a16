// The map checker. Every rule here stands for something the game does with
// the map: a table it fills without testing its size, an object it places
// relative to the cell below, a pipe it enters through a marker, a route it
// follows blindly, or a stage the player must be able to finish. The
// families of checks stand in check_*.cpp, their shared parts in checker.h;
// this file runs them in order and holds the map names.
#include "maps/check.h"

#include "core/map_format.h"
#include "core/stage_table.h"
#include "maps/checker.h"
#include "maps/walkers.h"

namespace mapcheck {

std::vector<MapFault> Checker::Run() {
    Collect();
    CheckCapacities();
    CheckStart();
    CheckGoal();
    CheckBosses();
    CheckPipes();
    CheckSwitches();
    CheckRoutes();
    CheckWalkers(map_, faults_);
    CheckBigFlyers();
    CheckSprings();
    CheckItemBlocks();
    CheckGimmicks();
    CheckPits();
    if (id_.stage == MAP_STAGE_DEMO) CheckDemoWalk();
    else CheckReachability();
    return faults_;
}

void Checker::Collect() {
    for (int r = 0; r < map_.height; r++)
        for (int c = 0; c < map_.width; c++) {
            objects_[O(c, r)].push_back({c, r});
            terrain_[T(c, r)].push_back({c, r});
            markers_[M(c, r)].push_back({c, r});
        }
    starts_ = objects_[OBJ_START];
    goals_ = objects_[OBJ_GOAL];
    for (int k = 0; k < 4; k++) bosses_[k] = objects_[OBJ_MOLE + k];
}

}  // namespace mapcheck

using mapcheck::CellText;
using mapcheck::Checker;

MapIdentity IdentifyMapFile(const std::string& fileName) {
    MapIdentity id;
    size_t slash = fileName.find_last_of('/');
    id.name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (id.name == StageMapFileName(MAP_STAGE_DEMO, 0)) {
        id.stage = MAP_STAGE_DEMO;
        return id;
    }
    for (int stage = 1; stage <= STAGE_COUNT; stage++)
        for (int d = 0; d < 3; d++)
            if (id.name == StageMapFileName(stage, d)) {
                id.stage = stage;
                id.difficulty = d;
            }
    return id;
}

std::string StageMapFileName(int stage, int difficulty) {
    char name[16] = "";
    StageMapFileName(difficulty, stage, name, sizeof name);
    return name;
}

std::string StageCodeText(int stage) {
    if (stage == MAP_STAGE_DEMO) return "demo";
    if (stage < 1 || stage > STAGE_COUNT) return "?";
    return std::to_string(WorldOfStage(stage)) + "-" + std::to_string(StageInWorld(stage));
}

std::string FormatMapFault(const std::string& name, const MapFault& fault) {
    if (fault.column < 0) return name + ": " + fault.text;
    return name + " " + CellText(fault.column, fault.row) + ": " + fault.text;
}

std::vector<MapFault> CheckMap(const FmfMap& map, const MapIdentity& id) { return Checker(map, id).Run(); }

// When decoding fails, the decoder's messages become faults without a position and no map rule
// runs, since there is no complete map to apply them to.
std::vector<MapFault> CheckMapBytes(const std::vector<uint8_t>& bytes, const MapIdentity& id) {
    FmfMap map;
    std::vector<std::string> header;
    if (!DecodeFmf(bytes, &map, &header)) {
        std::vector<MapFault> faults;
        for (const std::string& text : header) faults.push_back({-1, -1, text});
        return faults;
    }
    return CheckMap(map, id);
}
