// The checker's places family: where the start, the goal, the bosses,
// switches, springs and item blocks stand, the stage's gimmick and the pits.
#include "maps/checker.h"

#include <cmath>
#include <set>
#include "core/map_format.h"
#include "core/stage_table.h"

namespace mapcheck {

void Checker::CheckStart() {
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

void Checker::CheckGoal() {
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

void Checker::CheckBosses() {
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

void Checker::CheckMoleArena(Cell b) {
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
                      "the mole's body would show here: fill every row from its ground row " + std::to_string(b.r + 1) +
                          " to the map bottom with ground");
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

void Checker::CheckSwitches() {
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

void Checker::CheckSprings() {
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

void Checker::CheckItemBlocks() {
    for (int t = 0; t < 256; t++) {
        if (!IsItemBlock(t)) continue;
        for (const Cell& b : terrain_[t]) {
            int above = T(b.c, b.r - 1);
            bool free = b.r >= 1 && IsInertForPlayer(above) && !IsEnemySolid(above);
            if (!free)
                Fault(b.c, b.r, "item block " + std::to_string(t) + ": the cell above must be free for its item");
        }
    }
}

void Checker::CheckGimmicks() {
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
void Checker::CheckPits() {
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

}  // namespace mapcheck
