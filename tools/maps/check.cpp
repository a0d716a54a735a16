// The map checker. Every rule here stands for something the game does with
// the map: a table it fills without testing its size, an object it places
// relative to the cell below, a pipe it enters through a marker, a route it
// follows blindly, or a stage the player must be able to finish.
#include "maps/check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/bosses.h"
#include "core/map_format.h"
#include "core/pickups.h"
#include "core/routes.h"
#include "core/stage_table.h"
#include "maps/moves.h"
#include "maps/reach.h"
#include "maps/routes.h"
#include "maps/walkers.h"

namespace {

struct Cell {
    int c, r;
};

std::string CellText(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

class Checker {
public:
    Checker(const FmfMap& map, const MapIdentity& id) : map_(map), id_(id) {}

    std::vector<MapFault> Run() {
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

private:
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

    void Collect() {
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

    void Capacity(const char* what, size_t count, size_t limit, bool (*wanted)(int), int layer) {
        if (count <= limit) return;
        Cell at = NthCell(wanted, layer, limit + 1);
        Fault(at.c, at.r,
              std::string("too many ") + what + ": " + std::to_string(count) + ", at most " + std::to_string(limit));
    }

    void CheckCapacities() {
        Capacity("star blocks (106..111)", CountTerrain(IsStarBlock), MAP_MAX_STAR_BLOCKS, IsStarBlock, LAYER_TERRAIN);
        size_t bursts = 0;
        for (int t = 0; t < 256; t++)
            if (IsStarBlock(t)) bursts += terrain_[t].size() * StarBlockBurst(t);
        if (bursts > MAP_MAX_FLYING_STARS)
            Fault("star blocks burst into " + std::to_string(bursts) + " stars, at most " +
                  std::to_string(MAP_MAX_FLYING_STARS));
        Capacity("item blocks (92..95)", CountTerrain(IsItemBlock), MAP_MAX_ITEMS, IsItemBlock, LAYER_TERRAIN);
        size_t lifts = 0;
        for (int o = 0; o < 256; o++)
            if (IsLift(o)) lifts += objects_[o].size();
        Capacity("lifts (17..20)", lifts, MAP_MAX_LIFTS, IsLift, LAYER_OBJECTS);
        size_t routes = 0;
        for (int m = 0; m < 256; m++)
            if (IsRouteMarker(m)) routes += markers_[m].size();
        Capacity("route markers (1..4, 64..69, 72)", routes, MAP_MAX_ROUTE_MARKERS, IsRouteMarker, LAYER_MARKERS);
        static const char* kinds[9] = {"", "route followers (1)", "hammer throwers (2)", "shell walkers (3)",
                                       "fish (4)", "catchers (5)", "slowing flyers (6)", "jumpers (7)",
                                       "big flyers (8)"};
        const size_t perKind = MAP_MAX_ENEMIES_PER_KIND;
        for (int k = 1; k <= 8; k++)
            if (IsEnemy(k) && objects_[k].size() > perKind)
                Fault(objects_[k][perKind].c, objects_[k][perKind].r,
                      std::string("too many ") + kinds[k] + ": " + std::to_string(objects_[k].size()) +
                          ", at most " + std::to_string(perKind));
        const size_t walkers = MAP_MAX_SHELL_WALKERS;
        if (objects_[OBJ_WALKER].size() > walkers)
            Fault(objects_[OBJ_WALKER][walkers].c, objects_[OBJ_WALKER][walkers].r,
                  "too many shell walkers (3): " + std::to_string(objects_[OBJ_WALKER].size()) + ", at most " +
                      std::to_string(walkers) + " (each broken one leaves a blue star)");
        static const int pickups[3] = {OBJ_STAR, OBJ_TIMED_STAR, OBJ_HEART};
        for (int o : pickups)
            if (objects_[o].size() > static_cast<size_t>(MAP_MAX_PLACED_PICKUPS))
                Fault("too many objects " + std::to_string(o) + ": at most " + std::to_string(MAP_MAX_PLACED_PICKUPS));
        for (int n = 0; n < MAP_PIPE_COUNT; n++) {
            const auto& exits = markers_[ExitMarkerOf(n)];
            for (size_t i = 1; i < exits.size(); i++)
                Fault(exits[i].c, exits[i].r,
                      "a second exit marker " + std::to_string(ExitMarkerOf(n)) + " of pipe " + std::to_string(n) +
                          "; the first is at " + CellText(exits[0].c, exits[0].r));
        }
        for (int k = 0; k < 4; k++)
            for (size_t i = 1; i < bosses_[k].size(); i++)
                Fault(bosses_[k][i].c, bosses_[k][i].r,
                      "a second boss object " + std::to_string(OBJ_MOLE + k) + "; the first is at " +
                          CellText(bosses_[k][0].c, bosses_[k][0].r));
    }

    void CheckStart() {
        if (starts_.empty()) {
            Fault("no player start (object 31)");
            return;
        }
        for (size_t i = 1; i < starts_.size(); i++)
            Fault(starts_[i].c, starts_[i].r,
                  "a second player start; the first is at " + CellText(starts_[0].c, starts_[0].r));
        Cell s = starts_[0];
        bool ok = true;
        if (s.r < 1 || !Free(s.c, s.r) || !Free(s.c, s.r - 1)) {
            Fault(s.c, s.r, "player start: the player's two cells, this one and the one above, must be free");
            ok = false;
        }
        if (!ReturnPointGround(s.c, s.r + 1)) {
            Fault(s.c, s.r,
                  "player start stands in the air: the cell below must be ground that records the return point "
                  "(ordinary solid, pipe, tile 2 or one-way 105), found code " +
                      std::to_string(T(s.c, s.r + 1)));
            ok = false;
        }
        startValid_ = ok && starts_.size() == 1;
    }

    void CheckGoal() {
        if (!NeedsGoal()) {
            for (const Cell& g : goals_) Fault(g.c, g.r, "a goal on a boss stage would let the player skip the boss");
            return;
        }
        if (goals_.empty()) {
            Fault("no goal (object 21)");
            return;
        }
        for (size_t i = 1; i < goals_.size(); i++)
            Fault(goals_[i].c, goals_[i].r, "a second goal; the first is at " + CellText(goals_[0].c, goals_[0].r));
        Cell g = goals_[0];
        if (!Free(g.c, g.r)) Fault(g.c, g.r, "goal: its cell must be free");
        if (!Solid(g.c, g.r + 1)) Fault(g.c, g.r, "goal: it must stand in the cell directly above the ground");
    }

    void CheckBosses() {
        static const char* names[4] = {"the mole (object 9)", "the sea urchin (object 10)", "the boar (object 11)",
                                       "the witch (object 12)"};
        for (int k = 0; k < 4; k++) {
            if (bosses_[k].empty()) continue;
            bool belongs = id_.stage == MAP_STAGE_UNKNOWN || (IsBoss() && BossCode() == OBJ_MOLE + k);
            if (!belongs)
                Fault(bosses_[k][0].c, bosses_[k][0].r,
                      std::string(names[k]) + " does not belong on stage " + StageCodeText(id_.stage));
        }
        if (!IsBoss()) return;
        int k = BossCode() - OBJ_MOLE;
        if (bosses_[k].empty()) {
            Fault("no boss: stage " + StageCodeText(id_.stage) + " needs " + names[k]);
            return;
        }
        if (map_.height != 15)
            Fault("a boss arena must be 15 rows high (the boss rules assume a fixed vertical scroll), found " +
                  std::to_string(map_.height));
        // The boss's panel covers screen y 438..462 through the fight.
        for (int c = 0; c < map_.width && map_.height == 15; c++)
            if (Solid(c, 14) && Free(c, 13) && Free(c, 12)) {
                Fault(c, 14,
                      "the player would stand here with his feet at y 448, under the boss's panel (y 438..462): "
                      "keep the arena's ground in row 13 or above");
                break;
            }
        if (k > 0 && map_.width != 20)
            Fault("the arena of " + std::string(names[k]) +
                  " must be one screen, 20 columns wide (the camera freezes when it wakes), found " +
                  std::to_string(map_.width));
        Cell b = bosses_[k][0];
        if (k == 0) CheckMoleArena(b);
        if (k == 1) {
            if (b.c + 4 > map_.width || b.r + 4 > map_.height)
                Fault(b.c, b.r, "the sea urchin's 4 x 4-cell body must lie on the map");
        }
        if (k == 2) {
            if (b.r > 12) Fault(b.c, b.r, "the boar must start in row 12 or above (it drops onto its floor line)");
            if (b.c + 6 > map_.width) Fault(b.c, b.r, "the boar's 6-cell body must lie on the map");
            // It charges on a fixed line that sets its feet on row 13.
            for (int c = 0; c < map_.width; c++)
                if (!Solid(c, 13)) {
                    Fault(c, 13, "the boar's floor: row 13 must be ground across the arena");
                    break;
                }
        }
        if (k == 3) {
            if (!Solid(b.c, b.r + 1)) Fault(b.c, b.r, "the witch must stand in the cell directly above the ground");
            if (b.c < 6)
                Fault(b.c, b.r, "the witch needs 224 pixels of room to her left: put her in column 6 or further right");
            if (b.c + 6 > map_.width) Fault(b.c, b.r, "the witch's 6-cell figure must lie on the map");
        }
    }

    void CheckMoleArena(Cell b) {
        if (b.c > 16) Fault(b.c, b.r, "the mole must lie in the arena at world x 0..640 (column 16 at most)");
        if (!Solid(b.c, b.r + 1)) Fault(b.c, b.r, "the mole must sleep in the cell directly above the ground");
        std::set<int> columns;
        for (int c = b.c; c < b.c + 4; c++) columns.insert(c);
        for (int c = 2; c < 6; c++) columns.insert(c);    // it re-emerges at x 64
        for (int c = 14; c < 18; c++) columns.insert(c);  // and at x 448
        for (int c : columns) {
            for (int r = b.r + 1; r < map_.height; r++) {
                int t = T(c, r);
                if (!(IsOrdinarySolid(t) || IsPipe(t))) {
                    Fault(c, r,
                          "the mole's body would show here: fill every row from its ground row " +
                              std::to_string(b.r + 1) + " to the map bottom with ground");
                    break;
                }
            }
        }
        bool left = false, right = false;
        for (const Cell& m : markers_[MARK_MOLE_RIGHT]) left = left || m.c < 10;
        for (const Cell& m : markers_[MARK_MOLE_LEFT]) right = right || (m.c >= 10 && m.c < 20);
        if (!left) Fault("the mole arena needs marker 32 (re-emerge on the right) on its left half, columns 0..9");
        if (!right) Fault("the mole arena needs marker 33 (re-emerge on the left) on its right half, columns 10..19");
    }

    // --- Pipes -------------------------------------------------------------

    struct Mouth {
        int c, r;       // the first tile of the pair (72, 74, 76 or 78)
        int direction;  // 0 down, 1 up, 2 right, 3 left: the way the player enters
        float x, y;     // where the player is when he enters
        bool usable;
    };
    std::vector<Mouth> mouths_;

    // A mouth opening down can be entered only with the head right under it:
    // standing on a floor two rows below, or jumping up from one at most
    // five rows below (a running jump rises 141 pixels).
    bool CeilingMouthInReach(int c, int r) const {
        if (!(Free(c, r + 1) && Free(c, r + 2) && Free(c + 1, r + 1) && Free(c + 1, r + 2))) return false;
        for (int below = r + 3; below <= r + 7; below++) {
            if (Solid(c, below) || Solid(c + 1, below)) return true;
            if (!Free(c, below) && !Free(c + 1, below)) return false;
        }
        return false;
    }

    void CheckPipes() {
        static const char* entered[4] = {"downward", "upward", "to the right", "to the left"};
        for (int r = 0; r < map_.height; r++)
            for (int c = 0; c < map_.width; c++) {
                int t = T(c, r);
                if (t == TILE_MOUTH_UP && T(c + 1, r) != TILE_MOUTH_UP + 1)
                    Fault(c, r, "pipe mouth 72 (opening up) has no 73 to its right");
                if (t == TILE_MOUTH_UP + 1 && T(c - 1, r) != TILE_MOUTH_UP)
                    Fault(c, r, "pipe mouth 73 (opening up) has no 72 to its left");
                if (t == TILE_MOUTH_DOWN && T(c + 1, r) != TILE_MOUTH_DOWN + 1)
                    Fault(c, r, "pipe mouth 74 (opening down) has no 75 to its right");
                if (t == TILE_MOUTH_DOWN + 1 && T(c - 1, r) != TILE_MOUTH_DOWN)
                    Fault(c, r, "pipe mouth 75 (opening down) has no 74 to its left");
                if (t == TILE_MOUTH_LEFT && T(c, r + 1) != TILE_MOUTH_LEFT + 1)
                    Fault(c, r, "pipe mouth 76 (opening left) has no 77 below it");
                if (t == TILE_MOUTH_LEFT + 1 && T(c, r - 1) != TILE_MOUTH_LEFT)
                    Fault(c, r, "pipe mouth 77 (opening left) has no 76 above it");
                if (t == TILE_MOUTH_RIGHT && T(c, r + 1) != TILE_MOUTH_RIGHT + 1)
                    Fault(c, r, "pipe mouth 78 (opening right) has no 79 below it");
                if (t == TILE_MOUTH_RIGHT + 1 && T(c, r - 1) != TILE_MOUTH_RIGHT)
                    Fault(c, r, "pipe mouth 79 (opening right) has no 78 above it");
                if (t == TILE_MOUTH_UP && T(c + 1, r) == TILE_MOUTH_UP + 1)
                    mouths_.push_back({c, r, 0, 32.0f * c + 16, 32.0f * r - 64,
                                       Free(c, r - 1) && Free(c, r - 2) && Free(c + 1, r - 1) && Free(c + 1, r - 2)});
                if (t == TILE_MOUTH_DOWN && T(c + 1, r) == TILE_MOUTH_DOWN + 1)
                    mouths_.push_back({c, r, 1, 32.0f * c + 16, 32.0f * r + 30, CeilingMouthInReach(c, r)});
                if (t == TILE_MOUTH_LEFT && T(c, r + 1) == TILE_MOUTH_LEFT + 1)
                    mouths_.push_back({c, r, 2, 32.0f * c - 32, 32.0f * r, Free(c - 1, r) && Free(c - 1, r + 1)});
                if (t == TILE_MOUTH_RIGHT && T(c, r + 1) == TILE_MOUTH_RIGHT + 1)
                    mouths_.push_back({c, r, 3, 32.0f * c + 32, 32.0f * r, Free(c + 1, r) && Free(c + 1, r + 1)});
            }

        // Which entrance markers serve which mouths.
        std::set<std::pair<int, int>> serving;
        std::map<int, std::set<int>> directionsOfIndex;
        for (const Mouth& m : mouths_) {
            std::set<int> indices;
            for (int n = 0; n < 8; n++)
                for (const Cell& e : markers_[EntranceMarkerOf(n)]) {
                    float h = 32.0f * e.c, l = 32.0f * e.r;
                    if (h - 32 < m.x && m.x < h + 32 && l - 64 < m.y && m.y < l + 32) {
                        indices.insert(n);
                        serving.insert({e.c, e.r});
                    }
                }
            if (indices.empty()) {
                if (m.usable)
                    Fault(m.c, m.r,
                          std::string("pipe mouth entered ") + entered[m.direction] +
                              " has no entrance marker (16..23) where the player stands to enter it");
                continue;
            }
            if (indices.size() > 1)
                Fault(m.c, m.r,
                      std::string("pipe mouth entered ") + entered[m.direction] +
                          " is reached by entrance markers of different pipes");
            int n = EntranceIndexAt(map_, m.x, m.y);
            if (n >= 0) directionsOfIndex[n].insert(m.direction);
        }
        for (int n = 0; n < 8; n++)
            for (const Cell& e : markers_[EntranceMarkerOf(n)]) {
                if (!serving.count({e.c, e.r}))
                    Fault(e.c, e.r,
                          "entrance marker " + std::to_string(EntranceMarkerOf(n)) +
                              " is not where a player enters any pipe mouth");
                if (markers_[ExitMarkerOf(n)].empty())
                    Fault(e.c, e.r,
                          "entrance marker " + std::to_string(EntranceMarkerOf(n)) + " (pipe " + std::to_string(n) +
                              ") has no exit marker " + std::to_string(ExitMarkerOf(n)));
            }
        for (auto& [n, directions] : directionsOfIndex) {
            if (markers_[ExitMarkerOf(n)].empty()) continue;
            Cell x = markers_[ExitMarkerOf(n)][0];
            for (int d : directions) CheckExit(n, d, x.c, x.r, entered[d]);
        }
    }

    void CheckExit(int n, int direction, int X, int Y, const char* entered) {
        std::string what = "exit of pipe " + std::to_string(n) + " (entered " + entered + ")";
        auto need = [&](bool ok, const std::string& text) {
            if (!ok) Fault(X, Y, what + " " + text);
        };
        if (direction == 0) {
            need(T(X, Y - 1) == TILE_MOUTH_DOWN && T(X + 1, Y - 1) == TILE_MOUTH_DOWN + 1,
                 "needs the ceiling mouth 74, 75 at " + CellText(X, Y - 1) + ", " + CellText(X + 1, Y - 1));
            need(Free(X, Y) && Free(X + 1, Y) && Free(X, Y + 1) && Free(X + 1, Y + 1),
                 "needs the 2 x 2 cells from here free");
        } else if (direction == 1) {
            need(T(X, Y + 1) == TILE_MOUTH_UP && T(X + 1, Y + 1) == TILE_MOUTH_UP + 1,
                 "needs the floor mouth 72, 73 at " + CellText(X, Y + 1) + ", " + CellText(X + 1, Y + 1));
            need(Free(X, Y) && Free(X + 1, Y) && Free(X, Y - 1) && Free(X + 1, Y - 1),
                 "needs this cell, the one to its right and the two above free");
        } else if (direction == 2) {
            need(T(X - 1, Y - 1) == TILE_MOUTH_RIGHT && T(X - 1, Y) == TILE_MOUTH_RIGHT + 1,
                 "needs the mouth 78 over 79 opening right at " + CellText(X - 1, Y - 1) + ", " + CellText(X - 1, Y));
            need(Free(X, Y) && Free(X, Y - 1), "needs this cell and the one above free");
            need(Solid(X, Y + 1), "needs ground below");
        } else {
            need(T(X + 1, Y - 1) == TILE_MOUTH_LEFT && T(X + 1, Y) == TILE_MOUTH_LEFT + 1,
                 "needs the mouth 76 over 77 opening left at " + CellText(X + 1, Y - 1) + ", " + CellText(X + 1, Y));
            need(Free(X, Y) && Free(X, Y - 1), "needs this cell and the one above free");
            need(Solid(X, Y + 1), "needs ground below");
        }
    }

    // --- Switches ----------------------------------------------------------

    void CheckSwitches() {
        bool anyDuration = false;
        for (int m = 0; m < 256; m++) anyDuration = anyDuration || (IsDurationMarker(m) && !markers_[m].empty());
        // Marker 33 on the mole's stage is its re-emergence marker as well.
        for (int t = 0; t < 256; t++) {
            if (!IsSwitchFloor(t) && !IsStarSwitch(t)) continue;
            if (!anyDuration)
                for (const Cell& s : terrain_[t])
                    Fault(s.c, s.r,
                          (IsStarSwitch(t) ? std::string("star switch 118") : "switch floor " + std::to_string(t)) +
                              " has no duration marker (33..63) anywhere on the map");
        }
        int floorOf[3] = {0, 0, 0};
        for (int t = 0; t < 256; t++)
            if (IsSwitchFloor(t)) floorOf[SwitchOfFloor(t)] = t;
        for (int t = 0; t < 256; t++) {
            if (!IsCountBlock(t) || !terrain_[floorOf[SwitchOfCountBlock(t)]].empty()) continue;
            for (const Cell& b : terrain_[t])
                Fault(b.c, b.r,
                      "count block " + std::to_string(t) + " without its switch floor " +
                          std::to_string(floorOf[SwitchOfCountBlock(t)]));
        }
        bool anyStarSwitch = false;
        for (int t = 0; t < 256; t++) anyStarSwitch = anyStarSwitch || (IsStarSwitch(t) && !terrain_[t].empty());
        if (!anyStarSwitch)
            for (const Cell& s : objects_[OBJ_TIMED_STAR])
                Fault(s.c, s.r, "switch-timed star (object 23) without a star switch (118)");
    }

    // --- Routes ------------------------------------------------------------

    void CheckRoutes() {
        static const char* kinds[6] = {"", "route follower (kind 1)", "", "", "fish (kind 4)", "catcher (kind 5)"};
        for (int k = 0; k < 256; k++) {
            if (!IsFollowerKind(k)) continue;
            for (const Cell& e : objects_[k]) {
                RouteWalk walk = WalkRoute(map_, e.c, e.r, DIR_RIGHT, false, 1);
                if (walk.leftMap)
                    Fault(e.c, e.r,
                          std::string(kinds[k]) + " leaves the map after " + CellText(walk.lastColumn, walk.lastRow) +
                              ": its route markers must close a loop");
            }
        }
        for (int o = 0; o < 256; o++) {
            if (!IsLift(o)) continue;
            for (const Cell& l : objects_[o]) {
                int width = LiftWidthCells(o);
                RouteDirection first = static_cast<RouteDirection>(LiftFirstDirection(o));
                RouteWalk walk = WalkRoute(map_, l.c, l.r, first, true, width);
                bool turns = false;
                for (int cell : walk.cells) turns = turns || IsTurnMarker(map_.layers[LAYER_MARKERS][cell]);
                if (!turns) {
                    Fault(l.c, l.r, "lift has no turn marker (1..4) on its route");
                    continue;
                }
                if (walk.leftMap) {
                    Fault(l.c, l.r,
                          "lift leaves the map after " + CellText(walk.lastColumn, walk.lastRow) +
                              ": its turn markers must close its route");
                    continue;
                }
                // After a hazard return the lift waits at its spawn and goes on in
                // its last direction: every direction it takes must work from there.
                for (int d = 0; d < 4; d++) {
                    if (!walk.directionSeen[d]) continue;
                    RouteWalk again = WalkRoute(map_, l.c, l.r, static_cast<RouteDirection>(d), true, width);
                    if (again.leftMap) {
                        Fault(l.c, l.r,
                              "lift leaves the map after " + CellText(again.lastColumn, again.lastRow) +
                                  " when it sets off again from its spawn after a hazard return");
                        break;
                    }
                }
            }
        }
    }

    void CheckBigFlyers() {
        for (const Cell& f : objects_[OBJ_BIG_FLYER]) {
            // The craft sweeps 240 px right and 60 down; its shots fly from it
            // in any direction and end only on enemy-solid cells.
            std::vector<uint8_t> seen(static_cast<size_t>(map_.width) * map_.height, 0);
            std::vector<Cell> todo;
            for (int r = f.r; r <= f.r + 3; r++)
                for (int c = f.c; c <= f.c + 10; c++)
                    if (map_.Inside(c, r) && !IsEnemySolid(T(c, r))) todo.push_back({c, r});
            Cell leak{-1, -1};
            while (!todo.empty() && leak.c < 0) {
                Cell at = todo.back();
                todo.pop_back();
                if (!map_.Inside(at.c, at.r) || seen[at.c + at.r * map_.width]) continue;
                seen[at.c + at.r * map_.width] = 1;
                if (at.c == 0 || at.r == 0 || at.c == map_.width - 1 || at.r == map_.height - 1) {
                    leak = at;
                    break;
                }
                for (int dr = -1; dr <= 1; dr++)
                    for (int dc = -1; dc <= 1; dc++) {
                        int c = at.c + dc, r = at.r + dr;
                        if (map_.Inside(c, r) && !seen[c + r * map_.width] && !IsEnemySolid(T(c, r)))
                            todo.push_back({c, r});
                    }
            }
            if (leak.c >= 0)
                Fault(f.c, f.r,
                      "big flyer (kind 8) is not enclosed by enemy-solid cells: its shots can leave by " +
                          CellText(leak.c, leak.r));
        }
    }

    void CheckSprings() {
        for (const Cell& s : markers_[MARK_SPRING]) {
            int below = T(s.c, s.r + 1);
            if (!map_.Inside(s.c, s.r + 1) || !IsOrdinarySolid(below) || M(s.c, s.r + 1) == MARK_PASSABLE)
                Fault(s.c, s.r,
                      "spring marker 73 must sit directly above ordinary solid ground (24..71, 119..121, "
                      "131..163), found code " +
                          std::to_string(below));
            else if (!Free(s.c, s.r) || !Free(s.c, s.r - 1))
                Fault(s.c, s.r, "spring marker 73: the player's two cells above the ground must be free");
        }
    }

    void CheckItemBlocks() {
        for (int t = 0; t < 256; t++) {
            if (!IsItemBlock(t)) continue;
            for (const Cell& b : terrain_[t]) {
                int above = T(b.c, b.r - 1);
                bool free = b.r >= 1 && IsInertForPlayer(above) && !IsEnemySolid(above);
                if (!free) Fault(b.c, b.r, "item block " + std::to_string(t) + ": the cell above must be free for its item");
            }
        }
    }

    void CheckGimmicks() {
        if (Gimmick() == GIMMICK_SPACE) {
            bool near = false;
            for (const Cell& b : terrain_[ItemBlockOf(ITEM_AIR)])
                if (!starts_.empty() && std::abs(b.c - starts_[0].c) <= 16 && std::abs(b.r - starts_[0].r) <= 8)
                    near = true;
            if (!near)
                Fault("stage " + StageCodeText(id_.stage) +
                      " drains the air from the start: an air item block (94) must lie within 16 columns and 8 rows "
                      "of the player start");
        }
        if (WitchFight() && terrain_[ItemBlockOf(ITEM_FIRE_POWER)].empty())
            Fault("stage " + StageCodeText(id_.stage) +
                  ": the witch takes only fireballs, so the arena needs a fire item block (92)");
    }

    // The bottom edge of the map carries the player like a floor, so a pit
    // with nothing at its bottom costs a fall nothing: he stands down there
    // and jumps out. Every column open down to the bottom row must end in
    // something he sees and pays for: poison, magma, spikes, or water.
    void CheckPits() {
        int bottom = map_.height - 1;
        auto open = [this](int c, int r) {
            int t = T(c, r);
            return !Solid(c, r) && !IsHazard(t) && !IsHurtTile(t) && !IsWater(t);
        };
        for (int c = 0; c < map_.width; c++) {
            // He is two cells tall: a single open cell under a floor is no pit.
            if (!open(c, bottom) || !open(c, bottom - 1)) continue;
            Fault(c, bottom,
                  "a pit open to the bottom of the map: the bottom edge would carry a fallen player; end it in "
                  "poison, magma, spikes or water");
        }
    }

    // --- Reachability ------------------------------------------------------

    void CheckReachability() {
        if (!startValid_) return;
        ReachOptions options;
        options.gimmick = static_cast<SimGimmick>(Gimmick());
        options.limitJumps = id_.difficulty < 2;
        Cell target{-1, -1};
        std::string targetName;
        if (NeedsGoal()) {
            if (goals_.size() != 1) return;
            target = goals_[0];
            options.hasTarget = true;
            const int goalX = 32 * target.c, goalY = 32 * target.r - GOAL_FLAG_RISE;
            options.targetLeft = static_cast<float>(goalX + GOAL_BOX_LEFT);
            options.targetRight = static_cast<float>(goalX + GOAL_BOX_RIGHT);
            options.targetTop = static_cast<float>(goalY + GOAL_BOX_TOP);
            options.targetBottom = static_cast<float>(goalY + GOAL_BOX_BOTTOM);
            targetName = "the goal";
        } else {
            int k = -1;
            for (int i = 0; i < 4; i++)
                if (!bosses_[i].empty()) k = i;
            if (k < 0) return;
            target = bosses_[k][0];
            BoxAround wake = BossWakeTarget(OBJ_MOLE + k, target.c, target.r);
            options.hasTarget = true;
            options.targetLeft = wake.left;
            options.targetRight = wake.right;
            options.targetTop = wake.top;
            options.targetBottom = wake.bottom;
            targetName = "the boss's arena";
        }
        ReachResult reach = ExploreMap(map_, starts_[0].c, starts_[0].r, options);
        visited_ = reach.visited;
        for (const ReachPlace& s : reach.switchesWithoutDuration)
            Fault(s.column, s.row,
                  "this switch can be stepped on before any duration marker (33..63): put one on every way to it");
        if (!reach.targetReached) {
            Fault(target.c, target.r,
                  targetName + " cannot be reached from the start" +
                      (options.limitJumps ? " (easy and normal: jumps of at most 3 tiles up and 5 across)" : ""));
        } else if (!reach.traps.empty()) {
            const ReachPlace& t = reach.traps.front();
            std::string more = reach.traps.size() > 1
                                   ? " (" + std::to_string(reach.traps.size() - 1) + " more such places)"
                                   : "";
            Fault(t.column, t.row, "the player can get here but never on to " + targetName + more);
        }
        if (WitchFight())
            RequireItemReachable(ItemBlockOf(ITEM_FIRE_POWER), "the fire item block the witch fight needs");
        if (Gimmick() == GIMMICK_SPACE) RequireItemReachable(ItemBlockOf(ITEM_AIR), "the air item block");
    }

    void RequireItemReachable(int code, const std::string& what) {
        bool any = false;
        for (const Cell& b : terrain_[code])
            if (b.r >= 1 && visited_[b.c + (b.r - 1) * map_.width]) any = true;
        if (!any && !terrain_[code].empty())
            Fault(terrain_[code][0].c, terrain_[code][0].r, what + " cannot be reached from the start");
    }

    // --- The title demo ----------------------------------------------------

    void CheckDemoWalk() {
        bool refused = false;
        for (int k : {2, 3, 6, 7, 8})
            for (const Cell& e : objects_[k]) {
                Fault(e.c, e.r,
                      "the demo map holds only route followers as enemies: kind " + std::to_string(k) +
                          " would hit or stop the autopilot");
                refused = true;
            }
        for (int o = 17; o <= 20; o++)
            for (const Cell& l : objects_[o]) {
                Fault(l.c, l.r, "the demo map holds no lifts: the autopilot cannot wait for one");
                refused = true;
            }
        for (int t : {112, 113, 114, 118})
            for (const Cell& s : terrain_[t]) {
                Fault(s.c, s.r, "the demo map holds no switches: their duration carries over between maps");
                refused = true;
            }
        if (refused || !startValid_ || goals_.size() != 1) return;

        std::vector<DemoFollower> followers;
        for (int k = 0; k < 256; k++)
            if (IsFollowerKind(k))
                for (const Cell& e : objects_[k])
                    followers.push_back(DemoFollower{k, TILE_SIZE * e.c, TILE_SIZE * e.r});

        Cell s = starts_[0], g = goals_[0];
        const int goalX = 32 * g.c, goalY = 32 * g.r - GOAL_FLAG_RISE;
        MoveBody b;
        b.x = 32.0f * s.c;
        b.y = 32.0f * s.r - 32;
        SimWorld world;
        world.blinkKnown = true;
        int pulse = 0;
        float bestX = b.x;
        int sinceProgress = 0;
        int lastSideC = -1, lastSideR = -1;
        const int limit = static_cast<int>(map_.width * 32 / 2.97f) * 2 + 1200;
        auto where = [&]() { return Cell{static_cast<int>((b.x + 16) * 0.03125f), static_cast<int>((b.y + 32) * 0.03125f)}; };
        for (int frame = 0; frame < limit; frame++) {
            if (InGoalBox(b.x, b.y, goalX, goalY)) return;
            SimEvents ev;
            StepDemoPlayer(b, map_, ev);
            for (DemoFollower& f : followers) {
                StepDemoFollower(f, map_);
                if (TouchesFollower(b, f)) {
                    Cell at = where();
                    Fault(at.c, at.r,
                          "demo: the autopilot meets an enemy (kind " + std::to_string(f.kind) + ") here");
                    return;
                }
            }
            for (const Cell& st : objects_[OBJ_STAR]) {
                if (TouchesPlacedStar(b, st.c, st.r)) {
                    Fault(st.c, st.r, "demo: the autopilot picks up this star and changes the star count");
                    return;
                }
            }
            for (const Cell& h : objects_[OBJ_HEART]) {
                if (TouchesHeart(b, h.c, h.r)) {
                    Fault(h.c, h.r, "demo: the autopilot picks up this heart and changes the life count");
                    return;
                }
            }
            CollidePlayer(b, world, map_, SIM_GIMMICK_NONE, ev);
            if (ev.hazard || ev.hurt) {
                Fault(ev.harmColumn, ev.harmRow, "demo: the autopilot touches this hazard");
                return;
            }
            if (b.inWater) {
                Cell at = where();
                Fault(at.c, at.r, "demo: the autopilot's head goes under water here");
                return;
            }
            if (ev.headBump && (IsItemBlock(ev.headCode) || IsToggleBlock(ev.headCode))) {
                Fault(ev.headColumn, ev.headRow, "demo: the autopilot bumps this block from below");
                return;
            }
            if (ev.starBlockBumped) {
                Fault(ev.bumpColumn, ev.bumpRow, "demo: the autopilot bumps this star block from below");
                return;
            }
            if (ev.sidePush) {
                lastSideC = ev.sideColumn;
                lastSideR = ev.sideRow;
            }
            // The blink timer runs at the end of the frame.
            StepBlink(world.blinkTimer, pulse);

            if (b.x > bestX + 0.5f) {
                bestX = b.x;
                sinceProgress = 0;
            } else if (++sinceProgress > 240) {
                if (lastSideC >= 0)
                    Fault(lastSideC, lastSideR,
                          "demo: the autopilot walks into the side of this cell and stops for good (it never jumps)");
                else {
                    Cell at = where();
                    Fault(at.c, at.r, "demo: the autopilot stops here and never reaches the goal");
                }
                return;
            }
        }
        Cell at = where();
        Fault(at.c, at.r, "demo: the autopilot is still walking here when the goal should long be reached");
    }
};

}  // namespace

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

BoxAround BossWakeTarget(int bossObject, int column, int row) {
    const int k = bossObject - OBJ_MOLE;
    const WakeBox box = BOSS_WAKE_BOXES[k];
    const float x = static_cast<float>(TILE_SIZE * column) + WAKE_BOX_CENTRE;
    const float y = (bossObject == OBJ_BOAR ? BOAR_FLOOR : static_cast<float>(TILE_SIZE * row)) + WAKE_BOX_CENTRE;
    return {x - box.halfWidth, x + box.halfWidth, y - box.halfHeight, y + box.halfHeight};
}

bool TouchesPlacedStar(const MoveBody& body, int column, int row) {
    return InStarWindow(body.x, body.y, static_cast<float>(TILE_SIZE * column + PLACED_STAR_INSET),
                        static_cast<float>(TILE_SIZE * row + PLACED_STAR_INSET));
}

bool TouchesHeart(const MoveBody& body, int column, int row) {
    return InHeartWindow(body.x, body.y, static_cast<float>(TILE_SIZE * column), static_cast<float>(TILE_SIZE * row));
}

void StepDemoFollower(DemoFollower& follower, const FmfMap& map) {
    if (follower.x % TILE_SIZE == 0 && follower.y % TILE_SIZE == 0 &&
        map.Inside(follower.x / TILE_SIZE, follower.y / TILE_SIZE)) {
        int code = StoredRouteMarkerCode(map.At(LAYER_MARKERS, follower.x / TILE_SIZE, follower.y / TILE_SIZE));
        ApplyRouteMarker(code, follower.direction, follower.speed);
    }
    int velX = 0, velY = 0;
    RouteVelocity(follower.direction, follower.speed, velX, velY);
    follower.x += velX;
    follower.y += velY;
}

bool TouchesFollower(const MoveBody& body, const DemoFollower& follower) {
    return InEnemyTouchBox(body.x, body.y, static_cast<float>(follower.x), static_cast<float>(follower.y));
}

std::string FormatMapFault(const std::string& name, const MapFault& fault) {
    if (fault.column < 0) return name + ": " + fault.text;
    return name + " " + CellText(fault.column, fault.row) + ": " + fault.text;
}

std::vector<MapFault> CheckMap(const FmfMap& map, const MapIdentity& id) { return Checker(map, id).Run(); }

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
