#include "maps/walkers.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/walker.h"
#include "maps/moves.h"

namespace {

// Landable for the player in some state of the switches or the blink, and
// not in the enemies' solid set: cloud ledges, fading blocks, switch floors,
// count blocks, the star switch and breakable blocks.
bool HoldsPlayerNotWalker(const FmfMap& map, int column, int row) {
    if (IsEnemySolid(map.At(LAYER_TERRAIN, column, row))) return false;
    SimWorld idle, running;
    running.toggle = 1;
    running.switchRunning[0] = running.switchRunning[1] = running.switchRunning[2] = true;
    running.starSwitchUsed = true;
    return PlayerLandable(map, idle, column, row) || PlayerLandable(map, running, column, row);
}

struct Meeting {
    bool met = false;
    int column = 0, row = 0;
};

// The walk of one walker in one direction. Only standing positions are
// remembered: a fall always ends standing or below the map.
Meeting Follow(const FmfMap& map, const MoveGrid& grid, int column, int row, int velX) {
    WalkerBody body;
    body.x = 32 * column;
    body.y = 32 * row;
    body.velX = velX;
    std::unordered_set<uint64_t> stood;
    const int bottom = 32 * map.height;
    while (body.y < bottom) {
        int c = body.x / 32, r = body.y / 32;
        for (int k = r; k <= r + 1; k++)
            for (int j = c; j <= c + 1; j++)
                if (map.Inside(j, k) && WalkerMeetsCell(body.x, body.y, j, k) && HoldsPlayerNotWalker(map, j, k))
                    return {true, j, k};
        int y = body.y;
        StepWalkerTerrain(body, grid);
        if (body.y == y) {
            uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(body.x)) << 32 |
                           static_cast<uint64_t>(static_cast<uint32_t>(body.y)) << 1 | (body.velX > 0 ? 1 : 0);
            if (!stood.insert(key).second) break;
        }
    }
    return {};
}

}  // namespace

void CheckWalkers(const FmfMap& map, std::vector<MapFault>& faults) {
    MoveGrid grid = GridOf(map);
    for (int r = 0; r < map.height; r++)
        for (int c = 0; c < map.width; c++) {
            if (map.At(LAYER_OBJECTS, c, r) != OBJ_WALKER) continue;
            Meeting before;
            for (int velX : {WALKER_WALK_SPEED, -WALKER_WALK_SPEED}) {
                Meeting m = Follow(map, grid, c, r, velX);
                if (!m.met || (before.met && m.column == before.column && m.row == before.row)) continue;
                before = m;
                faults.push_back({m.column, m.row,
                                  "the shell walker (kind 3) at (" + std::to_string(c) + ", " + std::to_string(r) +
                                      "), walking " + (velX > 0 ? "right" : "left") + ", meets code " +
                                      std::to_string(map.At(LAYER_TERRAIN, m.column, m.row)) +
                                      " here, which holds the player but not a walker: it would sink or walk "
                                      "through; give it ground of the enemies' solid set"});
            }
        }
}
