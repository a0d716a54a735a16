// Distance fields: how far each open cell of the stage is from a target, over
// the map's open cells, pipes and lift routes, as far as a jump carries.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "stage/collision.h"
#include "stage/stage_table.h"

namespace planner {

constexpr int UNREACHED = 1 << 29;

// The field walks over states of a cell and how much of a jump is used up
// there: a jump lifts him only so far above what he stood on and carries him
// only so far across before he comes down, so a wall taller than that is not
// a way, nor a gap wider. A cell up uses two levels, a cell across in the air
// one; once they are used up he falls, one cell across at most for each cell
// down. A spring sends him higher, and water lets him swim as he likes.
// Climbing or crossing beyond a jump still counts, dearly, for what the field
// does not know of: the wind, and a lift set off from elsewhere.
constexpr int CLIMB_LEVELS = 16;  // levels used: 0 (just off a spring) to CLIMB_LEVELS (falling)
constexpr int LEVELS_PER_CELL_UP = 2;
// The climb a player starts from on the ground: what a jump lifts him.
int ClimbAfterGround();

// Toggle tiles are walls or air by the toggle's state, and a bump of a
// toggle block flips them all. On a map with toggle blocks the field has a
// layer for each state, joined where the player's head bumps a toggle block,
// so the way may lead over one colour of tiles to the block and on over the
// other.
struct Field {
    // Per layer, cell and climb: index ((layer * height + row) * width + column) * (CLIMB_LEVELS + 1) + climb.
    std::vector<int> cost;
    std::vector<int> support;  // per layer and cell: the climb a player there starts from, or -1 in the air
    int width = 0, height = 0, layers = 1;

    // The cell in the layer of the toggle's state now.
    size_t Cell(int column, int row) const {
        const int layer = layers > 1 && toggleSwitch != 0 ? 1 : 0;
        return static_cast<size_t>((layer * height + row) * width + column);
    }
    int At(int column, int row, int climb) const {
        if (column < 0 || row < 0 || column >= width || row >= height) return UNREACHED;
        return cost[Cell(column, row) * (CLIMB_LEVELS + 1) + static_cast<size_t>(climb)];
    }
    // The cost from a cell, for a player whose climb so far is not known:
    // standing, or as if he had just left the ground.
    int At(int column, int row) const {
        if (column < 0 || row < 0 || column >= width || row >= height) return UNREACHED;
        const int from = support[Cell(column, row)];
        return At(column, row, from >= 0 ? from : ClimbAfterGround());
    }
};
extern Field goalField;  // towards the goal box
extern Field itemField;  // towards the item the stage cannot be done without

// Whether any cell of the map holds a tile that `matches`.
template <class Match>
bool AnyTile(Match matches) {
    for (int row = 0; row < mapHeight; ++row)
        for (int column = 0; column < mapWidth; ++column)
            if (matches(MapCellAt(column, row, 0))) return true;
    return false;
}

// The cells a lift carries the player over, walked at each stage's start.
void WalkLiftRoutes();
// The field towards the target cells, walked backwards from them.
void BuildField(Field& field, const std::vector<std::pair<int, int>>& targets);
// The goal field of the stage as it stands now.
void BuildStageField();
// The distance of the player's centre over `field`, in field units scaled to
// pixels, with the way already made into the cell towards a nearer neighbour
// counted. 1e7 where the field does not reach.
double DistanceOver(const Field& field);
double DistanceToGoal();
// The field, a row of the map per line: each cell's distance in tens of
// units (0-9, a-z, A-Z; Z for 610 and more), '#' where the walk does not reach.
void PrintField(const Field& field);

}  // namespace planner
