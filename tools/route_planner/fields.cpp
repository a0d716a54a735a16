#include "route_planner/fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>

#include "core/map_format.h"
#include "maps/moves.h"
#include "maps/routes.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"

namespace planner {

Field goalField;
Field itemField;

namespace {
int JumpCells() { return hasJumpItem ? 5 : 4; }
}  // namespace

int ClimbAfterGround() { return CLIMB_LEVELS - LEVELS_PER_CELL_UP * JumpCells(); }

namespace {

int fieldToggle = 0;  // the toggle state a layer is being walked for

// The stage as the map checker reads a map, taken at each walk: tiles change
// as he plays (item blocks emptied, blocks shot away).
FmfMap stageMap;

void TakeStageMap() {
    stageMap.Resize(mapWidth, mapHeight);
    for (int row = 0; row < mapHeight; ++row)
        for (int column = 0; column < mapWidth; ++column) {
            stageMap.Set(LAYER_TERRAIN, column, row, MapCellAt(column, row, 0));
            stageMap.Set(LAYER_MARKERS, column, row, MapCellAt(column, row, 2));
        }
}

// The world a layer is walked in: its toggle state, the fire power he has,
// every switch idle.
SimWorld FieldWorld() {
    SimWorld world;
    world.toggle = fieldToggle;
    world.hasFire = hasFirePower == 1;
    return world;
}

// Where he passes as the map checker has it, and more: an entrance leads on
// through its pipe, and a hidden star block counts as open, as do the tiles
// that come and go with time or a switch and the blocks a fireball breaks
// once he can throw one: the look-ahead sees whether they hold.
bool OpenForPlayer(int column, int row) {
    const int marker = MapCellAt(column, row, 2);
    if (IsEntranceMarker(marker) || marker == MARK_PASSABLE) return true;
    return PlayerPassable(stageMap, FieldWorld(), column, row) || IsHiddenStarBlock(MapCellAt(column, row, 0));
}

// Cells where a player's centre may stand on a lift somewhere along its
// route: a lift carries him across a gap or up a shaft no jump gets over.
// Walked once at each stage's start, from where the lifts wait, over the turn
// markers they will meet (the map checker's route walk, on the marker layer
// the stage holds). He boards where a lift waits (its spawn, its turns): to
// catch one on its way takes timing the look-ahead cannot plan, so a field
// step onto a moving deck from off it costs as dearly as a climb beyond a jump.
enum DeckCell : char { NO_DECK, MOVING_DECK, WAITING_DECK };
std::vector<char> liftDeck;

}  // namespace

void WalkLiftRoutes() {
    liftDeck.assign(static_cast<size_t>(mapWidth) * mapHeight, 0);
    FmfMap markers;
    markers.Resize(mapWidth, mapHeight);
    for (int row = 0; row < mapHeight; ++row)
        for (int column = 0; column < mapWidth; ++column)
            markers.Set(LAYER_MARKERS, column, row, MapCellAt(column, row, 2));
    for (int i = 0; i < liftCount; ++i) {
        if (liftActive[i] != 1) continue;
        // The game's lift directions count right, left, down, up as the walk's do.
        const RouteWalk walk = WalkRoute(markers, liftInitX[i] / TILE_SIZE, liftInitY[i] / TILE_SIZE,
                                         static_cast<RouteDirection>(liftDirection[i]), true,
                                         LiftWidthCells(liftKind[i] == 2 ? OBJ_LIFT_LONG_LEFT : OBJ_LIFT_SHORT_LEFT));
        const int reach = LiftRideReach(liftKind[i]);
        for (size_t k = 0; k < walk.cells.size(); ++k) {
            const int cell = walk.cells[k];
            const bool waits = k == 0 || IsTurnMarker(markers.layers[LAYER_MARKERS][static_cast<size_t>(cell)]);
            const int x = cell % mapWidth * TILE_SIZE, y = cell / mapWidth * TILE_SIZE;
            // He rides with his top 64 px above the lift's and his x from 24
            // left of the lift's to `reach` right of it.
            const int row = static_cast<int>(std::floor((y - 48) / static_cast<float>(TILE_SIZE)));
            for (int cx = x - 8; cx <= x + reach + 16; cx += 8) {
                const int column = cx / TILE_SIZE;
                if (row < 0 || column < 0 || column >= mapWidth) continue;
                char& deck = liftDeck[static_cast<size_t>(column + row * mapWidth)];
                deck = std::max(deck, static_cast<char>(waits ? WAITING_DECK : MOVING_DECK));
            }
        }
    }
}

namespace {

// What a player whose centre is in this cell may stand on: the cell two
// below (he is two cells tall). Returns the climb he starts from there, -1 in
// the air. Water holds him up anywhere.
char DeckAt(int column, int row) {
    if (liftDeck.empty() || column < 0 || row < 0 || column >= mapWidth || row >= mapHeight) return NO_DECK;
    return liftDeck[static_cast<size_t>(column + row * mapWidth)];
}

int SupportAt(int column, int row, bool onLifts = true) {
    if (onLifts && DeckAt(column, row) != NO_DECK) return ClimbAfterGround();
    if (IsWater(MapCellAt(column, row, 0)) || IsWater(MapCellAt(column, row + 1, 0))) return ClimbAfterGround();
    for (int below = row + 1; below <= row + 2; ++below)
        if (MapCellAt(column, below, 2) == MARK_SPRING) return 0;
    const int t = MapCellAt(column, row + 2, 0);
    if (IsHazard(t) || IsHurtTile(t) || IsHiddenStarBlock(t)) return -1;
    // He lands where the map checker says he does, except on a block he
    // shoots away, and on count blocks whatever their switch.
    const bool stands =
        (PlayerLandable(stageMap, FieldWorld(), column, row + 2) && !(t == TILE_BREAKABLE && hasFirePower == 1)) ||
        IsCountBlock(t);
    return stands && row + 2 < mapHeight ? ClimbAfterGround() : -1;
}

// Costs per cell stepped: climbing is dear (it needs a jump, a spring or a
// lift), falling cheap; climbing beyond a jump far dearer.
constexpr int SIDEWAYS_COST = 2, DOWN_COST = 1, UP_COST = 4, PIPE_COST = 2, BEYOND_JUMP_COST = 200;

// Where a step forward from a cell with `climb` leads: the climb after it and
// its cost. `dr` is -1 up, 0 across, 1 down; `dc` is the step across (a step
// down may also go one across: a fall that drifts).
struct Step {
    int climb, cost;
};
Step StepFrom(int support, bool swimming, int climb, int dc, int dr) {
    const int from = support >= 0 ? support : climb;
    if (dr > 0) return {CLIMB_LEVELS, DOWN_COST + (dc != 0 ? SIDEWAYS_COST : 0)};  // no more rising till he lands
    // He walks and swims across as far as he likes; in the air each cell
    // across uses a level of the jump.
    if (dr == 0 && (support >= 0 || swimming)) return {from, SIDEWAYS_COST};
    if (dr < 0 && swimming) return {from, SIDEWAYS_COST};  // a stroke up is as easy as one ahead
    const int uses = dr < 0 ? LEVELS_PER_CELL_UP : 1;
    if (from + uses <= CLIMB_LEVELS) return {from + uses, dr < 0 ? UP_COST : SIDEWAYS_COST};
    return {CLIMB_LEVELS, BEYOND_JUMP_COST};
}

}  // namespace

void BuildField(Field& field, const std::vector<std::pair<int, int>>& targets) {
    field.width = mapWidth;
    field.height = mapHeight;
    field.layers = AnyTile(IsToggleBlock) ? 2 : 1;
    const int width = field.width, height = field.height, plane = width * height;
    constexpr int LEVELS = CLIMB_LEVELS + 1;
    const size_t cells = static_cast<size_t>(plane) * field.layers;
    field.cost.assign(cells * LEVELS, UNREACHED);
    field.support.assign(cells, -1);
    std::vector<char> open(cells, 0), swimming(cells, 0), bumps(static_cast<size_t>(plane), 0);
    // Cells where only a lift on its way holds him.
    std::vector<char> movingDeckOnly(cells, 0);
    TakeStageMap();
    for (int layer = 0; layer < field.layers; ++layer) {
        fieldToggle = layer;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const size_t cell = static_cast<size_t>(layer * plane + row * width + column);
                open[cell] = OpenForPlayer(column, row);
                swimming[cell] = IsWater(MapCellAt(column, row, 0)) && IsWater(MapCellAt(column, row + 1, 0));
                field.support[cell] = SupportAt(column, row);
                movingDeckOnly[cell] = DeckAt(column, row) == MOVING_DECK && SupportAt(column, row, false) < 0;
            }
    }
    fieldToggle = toggleSwitch;
    // Where his centre is when his head bumps a toggle block.
    for (int row = 0; row + 1 < height; ++row)
        for (int column = 0; column < width; ++column)
            if (IsToggleBlock(MapCellAt(column, row, 0))) bumps[static_cast<size_t>((row + 1) * width + column)] = 1;
    // Which entrances lead out at each cell: the walk runs backwards from the
    // target, so an exit reaches its entrances.
    std::unordered_map<int, std::vector<int>> entrancesByExit;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int m = MapCellAt(column, row, 2);
            if (!IsEntranceMarker(m)) continue;
            const int pipe = PipeOfEntrance(m);
            const int exitColumn = (pipeExitX[pipe] + 16) / TILE_SIZE, exitRow = (pipeExitY[pipe] + 16) / TILE_SIZE;
            if (exitColumn < 0 || exitRow < 0 || exitColumn >= width || exitRow >= height) continue;
            for (int layer = 0; layer < field.layers; ++layer)
                entrancesByExit[layer * plane + exitColumn + exitRow * width].push_back(layer * plane + column +
                                                                                        row * width);
        }
    using Entry = std::pair<int, int>;  // distance, state
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    auto relax = [&](int state, int distance) {
        if (distance < field.cost[static_cast<size_t>(state)]) {
            field.cost[static_cast<size_t>(state)] = distance;
            queue.push({distance, state});
        }
    };
    for (auto [column, row] : targets)
        if (column >= 0 && row >= 0 && column < width && row < height)
            for (int layer = 0; layer < field.layers; ++layer)
                for (int climb = 0; climb < LEVELS; ++climb)
                    relax((layer * plane + column + row * width) * LEVELS + climb, 0);
    while (!queue.empty()) {
        auto [distance, state] = queue.top();
        queue.pop();
        if (distance != field.cost[static_cast<size_t>(state)]) continue;
        const int cell = state / LEVELS, climb = state % LEVELS;
        const int layer = cell / plane, column = cell % plane % width, row = cell % plane / width;
        const int base = layer * plane;
        // A bump of the block overhead came from the other layer.
        if (field.layers > 1 && bumps[static_cast<size_t>(cell - base)])
            relax(((1 - layer) * plane + cell - base) * LEVELS + climb, distance + UP_COST);
        // Backwards: which states step forward into this one.
        // Where the player came from: beside, above, below, or above and
        // beside (a drifting fall, past no corner of a wall).
        const int steps[6][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, -1}};
        for (const auto& step : steps) {
            const int c = column + step[0], r = row + step[1];
            if (c < 0 || r < 0 || c >= width || r >= height || !open[static_cast<size_t>(base + c + r * width)])
                continue;
            if (step[0] != 0 && step[1] != 0 && !open[static_cast<size_t>(base + column + r * width)] &&
                !open[static_cast<size_t>(base + c + row * width)])
                continue;
            const int from = base + c + r * width;
            const int support = field.support[static_cast<size_t>(from)];
            const bool swims = swimming[static_cast<size_t>(from)] != 0;
            const int dc = column - c, dr = row - r;
            const int boarding =
                movingDeckOnly[static_cast<size_t>(cell)] && DeckAt(c, r) == NO_DECK ? BEYOND_JUMP_COST : 0;
            for (int before = 0; before < LEVELS; ++before) {
                const Step forward = StepFrom(support, swims, before, dc, dr);
                if (forward.climb == climb) relax(from * LEVELS + before, distance + forward.cost + boarding);
            }
        }
        auto found = entrancesByExit.find(cell);
        if (found != entrancesByExit.end())
            for (int entrance : found->second)
                for (int before = 0; before < LEVELS; ++before) relax(entrance * LEVELS + before, distance + PIPE_COST);
    }
}

namespace {

// How much of his jump a player in the air has used up, in the field's
// levels: what is left of his rise while he goes up (holding the jump key, the
// lightest he falls), nothing once he comes down. -1 when he is not in the
// air, where the cell itself says. Without this a line high in a jump looked
// as good as the ledge it only passed, and the look-ahead kept such lines
// over the ones that land.
int ClimbInTheAir() {
    if (playerAirborne == 0) return -1;
    const int column = static_cast<int>(std::floor((playerX + 16) / TILE_SIZE));
    const int row = static_cast<int>(std::floor((playerY + 16) / TILE_SIZE));
    if (column < 0 || row < 0 || column >= mapWidth || row >= mapHeight) return -1;
    if (IsWater(MapCellAt(column, row, 0)) || IsWater(MapCellAt(column, row + 1, 0))) return -1;  // he swims
    if (playerVelY >= 0) return CLIMB_LEVELS;
    const float lightest = (hasJumpItem == 1 ? 0.12f : 0.15f) - 0.025f;
    const float rise = playerVelY * playerVelY / (2 * lightest);
    const int cells = static_cast<int>(std::ceil(rise / TILE_SIZE));
    return std::max(0, CLIMB_LEVELS - LEVELS_PER_CELL_UP * cells);
}

}  // namespace

double DistanceOver(const Field& field) {
    // In a pipe he is as far as the pipe's exit: the field joins them so.
    const bool warping = warpState != WARP_NONE;
    const float x = warping ? pipeDestX + 16 : playerX + 16, y = warping ? pipeDestY + 16 : playerY + 16;
    const int column = static_cast<int>(std::floor(x / TILE_SIZE)), row = static_cast<int>(std::floor(y / TILE_SIZE));
    const int climb = warping ? -1 : ClimbInTheAir();
    auto at = [&](int c, int r) { return climb < 0 ? field.At(c, r) : field.At(c, r, climb); };
    int here = at(column, row);
    if (here >= UNREACHED) {
        // Inside a wall's edge or a pipe: the nearest open cell around counts.
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) here = std::min(here, at(column + dc, row + dr) + SIDEWAYS_COST);
        if (here >= UNREACHED) return 1e7;
    }
    const double fx = x - column * TILE_SIZE, fy = y - row * TILE_SIZE;  // 0..32 inside the cell
    double best = here * 16.0;
    const struct {
        int dc, dr;
        double made;
    } sides[] = {{1, 0, fx}, {-1, 0, TILE_SIZE - fx}, {0, 1, fy}, {0, -1, TILE_SIZE - fy}};
    for (const auto& side : sides) {
        const int there = at(column + side.dc, row + side.dr);
        if (there < here) best = std::min(best, here * 16.0 - (here - there) * 16.0 * side.made / TILE_SIZE);
    }
    return best;
}

double DistanceToGoal() { return DistanceOver(goalField); }

// The field, a row of the map per line: each cell's distance in tens of
// units (0-9, a-z, A-Z; Z for 610 and more), '#' where the walk does not reach.
void PrintField(const Field& field) {
    for (int row = 0; row < field.height; ++row) {
        std::string line;
        for (int column = 0; column < field.width; ++column) {
            const int cost = field.At(column, row);
            static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
            line += cost >= UNREACHED ? '#' : digits[std::min(cost / 10, 61)];
        }
        std::fprintf(stderr, "  %2d %s\n", row, line.c_str());
    }
}

void BuildStageField() {
    std::vector<std::pair<int, int>> targets;
    if (goalPresent == 1) {
        // Every cell holding a centre whose top-left lies in the goal box.
        for (int y = goalY + GOAL_BOX_TOP + 1; y < goalY + GOAL_BOX_BOTTOM; y += 8)
            for (int x = goalX + GOAL_BOX_LEFT + 1; x < goalX + GOAL_BOX_RIGHT; x += 8)
                targets.push_back({(x + 16) / TILE_SIZE, (y + 16) / TILE_SIZE});
    }
    BuildField(goalField, targets);
}

}  // namespace planner
