// The checker's demo family: the title demo's autopilot walks to the goal
// and meets nothing that would change the play state.
#include "maps/checker.h"

#include "core/map_format.h"
#include "core/pickups.h"
#include "core/routes.h"
#include "core/stage_table.h"
#include "maps/moves.h"

namespace mapcheck {

void Checker::CheckDemoWalk() {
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
            for (const Cell& e : objects_[k]) followers.push_back(DemoFollower{k, TILE_SIZE * e.c, TILE_SIZE * e.r});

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
    auto where = [&]() {
        return Cell{static_cast<int>((b.x + 16) * 0.03125f), static_cast<int>((b.y + 32) * 0.03125f)};
    };
    for (int frame = 0; frame < limit; frame++) {
        if (InGoalBox(b.x, b.y, goalX, goalY)) return;
        SimEvents ev;
        StepDemoPlayer(b, map_, ev);
        for (DemoFollower& f : followers) {
            StepDemoFollower(f, map_);
            if (TouchesFollower(b, f)) {
                Cell at = where();
                Fault(at.c, at.r, "demo: the autopilot meets an enemy (kind " + std::to_string(f.kind) + ") here");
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

}  // namespace mapcheck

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
