// The map checker's own parts: the map and its cells by code, the faults
// found, the helpers every family of checks shares, and the families, one
// file each. Only the checker includes this; everything else uses check.h.
#pragma once

#include <string>
#include <vector>

#include "core/map_format.h"
#include "core/stage_table.h"
#include "maps/check.h"
#include "maps/moves.h"

namespace mapcheck {

struct Cell {
    int c, r;
};

// Appended piece by piece: "(" + std::to_string(...) sets off a false
// -Wrestrict in GCC 12's Release build.
inline std::string CellText(int c, int r) {
    std::string text = "(";
    text += std::to_string(c);
    text += ", ";
    text += std::to_string(r);
    text += ")";
    return text;
}

class Checker {
public:
    Checker(const FmfMap& map, const MapIdentity& id) : map_(map), id_(id) {}
    std::vector<MapFault> Run();

private:
    void Collect();
    const FmfMap& map_;
    MapIdentity id_;
    std::vector<MapFault> faults_;
    std::vector<Cell> starts_, goals_, bosses_[4];
    std::vector<Cell> objects_[256];
    std::vector<Cell> terrain_[256];
    std::vector<Cell> markers_[256];
    bool startValid_ = false;
    // Filled by the reachability search.
    std::vector<bool> visited_;

    int T(int c, int r) const { return map_.At(LAYER_TERRAIN, c, r); }
    int O(int c, int r) const { return map_.At(LAYER_OBJECTS, c, r); }
    int M(int c, int r) const { return map_.At(LAYER_MARKERS, c, r); }

    void Fault(const std::string& text) { faults_.push_back({-1, -1, text}); }
    void Fault(int c, int r, const std::string& text) { faults_.push_back({c, r, text}); }

    bool IsBoss() const { return IsBossStage(id_.stage); }
    bool WitchFight() const { return IsBoss() && BossCode() == OBJ_WITCH; }
    int Gimmick() const {
        return id_.stage >= 1 && id_.stage <= STAGE_COUNT ? stageDefinitions[id_.stage].gimmick : GIMMICK_NONE;
    }
    int BossCode() const { return OBJ_MOLE + WorldOfStage(id_.stage) - 1; }
    bool NeedsGoal() const {
        if (id_.stage == MAP_STAGE_UNKNOWN) {
            for (auto& b : bosses_)
                if (!b.empty()) return false;
            return true;
        }
        return !IsBoss();
    }

    // Free for the player's body in the stage's starting state.
    bool Free(int c, int r) const {
        if (!map_.Inside(c, r)) return false;
        SimWorld start;
        return PlayerPassable(map_, start, c, r) && !IsWater(T(c, r));
    }
    bool Solid(int c, int r) const {
        if (r >= map_.height) return true;
        SimWorld start;
        return map_.Inside(c, r) && PlayerLandable(map_, start, c, r);
    }
    bool ReturnPointGround(int c, int r) const {
        if (r >= map_.height) return true;  // the bottom edge carries the player
        int t = T(c, r);
        if (IsOrdinarySolid(t)) return M(c, r) != MARK_PASSABLE;
        return IsPipe(t) || t == TILE_TOGGLE_OFF_SOLID || t == TILE_ONE_WAY_BACK;
    }

    size_t CountTerrain(bool (*wanted)(int)) const {
        size_t n = 0;
        for (int t = 0; t < 256; t++)
            if (wanted(t)) n += terrain_[t].size();
        return n;
    }

    // The cell where a table overflows: the first one past the limit in
    // reading order.
    Cell NthCell(bool (*wanted)(int), int layer, size_t n) const {
        size_t seen = 0;
        for (int r = 0; r < map_.height; r++)
            for (int c = 0; c < map_.width; c++)
                if (wanted(map_.At(layer, c, r)) && ++seen == n) return {c, r};
        return {-1, -1};
    }

    struct Mouth {
        int c, r;       // the first tile of the pair (72, 74, 76 or 78)
        int direction;  // 0 down, 1 up, 2 right, 3 left: the way the player enters
        float x, y;     // where the player is when he enters
        bool usable;
    };
    std::vector<Mouth> mouths_;

    // check_tables.cpp: the game's tables: no map holds more than they do.
    void Capacity(const char* what, size_t count, size_t limit, bool (*wanted)(int), int layer);
    void CheckCapacities();

    // check_places.cpp: where the start, the goal, the bosses, switches,
    // springs and item blocks stand; the stage's gimmick; the pits.
    void CheckStart();
    void CheckGoal();
    void CheckBosses();
    void CheckMoleArena(Cell b);
    void CheckSwitches();
    void CheckSprings();
    void CheckItemBlocks();
    void CheckGimmicks();
    void CheckPits();

    // check_pipes.cpp: the pipe mouths, their entrance markers and exits.
    bool CeilingMouthInReach(int c, int r) const;
    void CheckPipes();
    void CheckExit(int n, int direction, int X, int Y, const char* entered);

    // check_routes.cpp: the routes of followers and lifts, the big flyers'
    // enclosure.
    void CheckRoutes();
    void CheckBigFlyers();

    // check_reach.cpp: the way from the start to the goal or the boss.
    void CheckReachability();
    void RequireItemReachable(int code, const std::string& what);

    // check_demo.cpp: the title demo's autopilot walk.
    void CheckDemoWalk();
};

}  // namespace mapcheck
