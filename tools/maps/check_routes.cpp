// The checker's routes family: followers and lifts follow their markers
// blindly, and the big flyers' shots end only on enemy-solid cells.
#include "maps/checker.h"

#include "core/map_format.h"
#include "core/routes.h"
#include "maps/routes.h"

namespace mapcheck {

void Checker::CheckRoutes() {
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

void Checker::CheckBigFlyers() {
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

}  // namespace mapcheck
