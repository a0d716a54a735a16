// The checker's reach family: a way from the start to the goal or the
// boss's wake box, with the items the stage needs on it.
#include "maps/checker.h"

#include "core/bosses.h"
#include "core/map_format.h"
#include "core/stage_table.h"
#include "maps/reach.h"

namespace mapcheck {

void Checker::CheckReachability() {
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
        std::string more =
            reach.traps.size() > 1 ? " (" + std::to_string(reach.traps.size() - 1) + " more such places)" : "";
        Fault(t.column, t.row, "the player can get here but never on to " + targetName + more);
    }
    if (WitchFight()) RequireItemReachable(ItemBlockOf(ITEM_FIRE_POWER), "the fire item block the witch fight needs");
    if (Gimmick() == GIMMICK_SPACE) RequireItemReachable(ItemBlockOf(ITEM_AIR), "the air item block");
}

void Checker::RequireItemReachable(int code, const std::string& what) {
    bool any = false;
    for (const Cell& b : terrain_[code])
        if (b.r >= 1 && visited_[b.c + (b.r - 1) * map_.width]) any = true;
    if (!any && !terrain_[code].empty())
        Fault(terrain_[code][0].c, terrain_[code][0].r, what + " cannot be reached from the start");
}

}  // namespace mapcheck

BoxAround BossWakeTarget(int bossObject, int column, int row) {
    const int k = bossObject - OBJ_MOLE;
    const WakeBox box = BOSS_WAKE_BOXES[k];
    const float x = static_cast<float>(TILE_SIZE * column) + WAKE_BOX_CENTRE;
    const float y = (bossObject == OBJ_BOAR ? BOAR_FLOOR : static_cast<float>(TILE_SIZE * row)) + WAKE_BOX_CENTRE;
    return {x - box.halfWidth, x + box.halfWidth, y - box.halfHeight, y + box.halfHeight};
}
