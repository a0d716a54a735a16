// The checker's pipes family: every mouth whole, an entrance marker where
// the player enters it, an exit that lets him out.
#include "maps/checker.h"

#include <map>
#include <set>
#include "core/map_format.h"
#include "maps/moves.h"

namespace mapcheck {

// A mouth opening down can be entered only with the head right under it:
// standing on a floor two rows below, or jumping up from one at most
// five rows below (a running jump rises 141 pixels).
bool Checker::CeilingMouthInReach(int c, int r) const {
    if (!(Free(c, r + 1) && Free(c, r + 2) && Free(c + 1, r + 1) && Free(c + 1, r + 2))) return false;
    for (int below = r + 3; below <= r + 7; below++) {
        if (Solid(c, below) || Solid(c + 1, below)) return true;
        if (!Free(c, below) && !Free(c + 1, below)) return false;
    }
    return false;
}

void Checker::CheckPipes() {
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

void Checker::CheckExit(int n, int direction, int X, int Y, const char* entered) {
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

}  // namespace mapcheck
