// The checker's tables family: the game fills its tables from the map
// without growing them, so no map may hold more than they do.
#include "maps/checker.h"

#include "core/map_format.h"

namespace mapcheck {

void Checker::Capacity(const char* what, size_t count, size_t limit, bool (*wanted)(int), int layer) {
    if (count <= limit) return;
    Cell at = NthCell(wanted, layer, limit + 1);
    Fault(at.c, at.r,
          std::string("too many ") + what + ": " + std::to_string(count) + ", at most " + std::to_string(limit));
}

void Checker::CheckCapacities() {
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
    static const char* kinds[9] = {"",
                                   "route followers (1)",
                                   "hammer throwers (2)",
                                   "shell walkers (3)",
                                   "fish (4)",
                                   "catchers (5)",
                                   "slowing flyers (6)",
                                   "jumpers (7)",
                                   "big flyers (8)"};
    const size_t perKind = MAP_MAX_ENEMIES_PER_KIND;
    for (int k = 1; k <= 8; k++)
        if (IsEnemy(k) && objects_[k].size() > perKind)
            Fault(objects_[k][perKind].c, objects_[k][perKind].r,
                  std::string("too many ") + kinds[k] + ": " + std::to_string(objects_[k].size()) + ", at most " +
                      std::to_string(perKind));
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

}  // namespace mapcheck
