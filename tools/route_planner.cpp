// The route planner: plays the whole game on easy through the real main cycle
// in the headless scripted mode, choosing the held keys itself, and writes
// them down as a script that the real binary replays frame for frame.
//
// The game never sees the planner: it only holds keys, as a player would.
// Where play needs a decision, a beam search looks ahead over short moves
// (eight frames of held keys each). Every move is tried in a forked copy of
// the running game, so the look-ahead runs the game's own code with all its
// enemies, lifts, wind and bosses. A copy is scored by how far the player
// still is from the goal (a walk over the map's open cells, pipes included),
// by the life and hazards it cost, and in a boss fight by the boss's hit
// points. The first moves of the best line are played for real, and the
// search starts again from there.
//
//   route_planner OUTPUT_SCRIPT                   the whole game, planned as it goes
//   route_planner OUTPUT_SCRIPT STAGE             one stage alone, from a save that reached it
//   route_planner OUTPUT_SCRIPT --stages DIR      the game on DIR/sN.txt, single-stage routes,
//                                                 ending at the first stage without one
//   route_planner OUTPUT_SCRIPT --resume ROUTE F  ROUTE's keys up to frame F, then planned
//
// ROUTE_PLANNER_VERBOSE=1 prints every decision, 2 to 4 more (see `verbose`).
// Exit status 0 when the route was written, 1 when a stage could not be
// finished (the keys so far go to OUTPUT_SCRIPT.failed), 2 on a usage error.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/play_state.h"
#include "core/map_format.h"
#include "core/movement.h"
#include "maps/routes.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "stage/bosses.h"
#include "stage/collision.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"

namespace {

// 1: every decision; 2: and the best lines each search found; 3: and each
// stage's distance field; 4: and every line, not only the best.
const int verbose = std::getenv("ROUTE_PLANNER_VERBOSE") ? std::atoi(std::getenv("ROUTE_PLANNER_VERBOSE")) : 0;

// ---- Keys and moves ------------------------------------------------------------
enum : uint8_t { RIGHT = 1, LEFT = 2, UP = 4, DOWN = 8, JUMP = 16, FIRE = 32, ESCAPE = 64, RETURN = 128 };
struct KeyWord {
    uint8_t bit;
    int code;
    const char* word;
};
constexpr KeyWord KEYS[] = {{RIGHT, KEY_INPUT_RIGHT, "right"},
                            {LEFT, KEY_INPUT_LEFT, "left"},
                            {UP, KEY_INPUT_UP, "up"},
                            {DOWN, KEY_INPUT_DOWN, "down"},
                            {JUMP, KEY_INPUT_Z, "z"},
                            {FIRE, KEY_INPUT_X, "x"},
                            {ESCAPE, KEY_INPUT_ESCAPE, "escape"},
                            {RETURN, KEY_INPUT_RETURN, "return"}};

constexpr int MOVE_FRAMES = 8;
// A move holds `held` for all its frames and `tapped` for the first few.
struct Move {
    uint8_t held, tapped;
    int tapFrames;
};
constexpr Move MOVES[] = {
    {RIGHT, 0, 0},   {RIGHT | JUMP, 0, 0}, {RIGHT, JUMP, 3}, {LEFT, 0, 0}, {LEFT | JUMP, 0, 0}, {LEFT, JUMP, 3},
    {0, 0, 0},       {JUMP, 0, 0},         {DOWN, 0, 0},     {UP, 0, 0},   {UP | JUMP, 0, 0},   {RIGHT, FIRE, 2},
    {LEFT, FIRE, 2}, {0, FIRE, 2},
};
constexpr int MOVE_COUNT = static_cast<int>(std::size(MOVES));
constexpr int FIRST_FIRE_MOVE = 11;  // a pipe's mouth overhead takes up held while he jumps into it

uint8_t KeysOfMove(int move, int frameInMove) {
    const Move& m = MOVES[move];
    return static_cast<uint8_t>(m.held | (frameInMove < m.tapFrames ? m.tapped : 0));
}

void HoldBits(uint8_t bits) {
    std::vector<int> codes;
    for (const KeyWord& key : KEYS)
        if (bits & key.bit) codes.push_back(key.code);
    platform::test::HoldKeys(codes);
}

// ---- Distance fields: how far each open cell is from a target ---------------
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
int JumpCells() { return hasJumpItem ? 5 : 4; }
int ClimbAfterGround() { return CLIMB_LEVELS - LEVELS_PER_CELL_UP * JumpCells(); }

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
Field goalField;  // towards the goal box
Field itemField;  // towards the item the stage cannot be done without

int fieldToggle = 0;  // the toggle state a layer is being walked for

// Whether any cell of the map holds a tile that `matches`.
template <class Match>
bool AnyTile(Match matches) {
    for (int row = 0; row < mapHeight; ++row)
        for (int column = 0; column < mapWidth; ++column)
            if (matches(MapCellAt(column, row, 0))) return true;
    return false;
}

bool OpenForPlayer(int column, int row) {
    const int t = MapCellAt(column, row, 0);
    const int marker = MapCellAt(column, row, 2);
    if (IsEntranceMarker(marker) || marker == MARK_PASSABLE) return true;
    if (IsHazard(t) || IsHurtTile(t)) return false;
    if (t == TILE_TOGGLE_OFF_SOLID) return fieldToggle != 0;
    if (t == TILE_TOGGLE_ON_SOLID) return fieldToggle != 1;
    // Tiles that come and go with time or a switch count as open, and so do
    // blocks a fireball breaks once he can throw one: the look-ahead sees
    // whether they hold.
    return IsInertForPlayer(t) || IsWater(t) || IsOneWayFront(t) || t == TILE_ONE_WAY_BACK || IsFadingA(t) ||
           IsFadingB(t) || IsHiddenStarBlock(t) || IsCountBlock(t) || (t == TILE_BREAKABLE && hasFirePower == 1);
}

// Cells where a player's centre may stand on a lift somewhere along its
// route: a lift carries him across a gap or up a shaft no jump gets over.
// Walked once at each stage's start, from where the lifts wait, over the turn
// markers they will meet (the map checker's route walk, on the marker layer
// the stage holds).
std::vector<char> liftDeck;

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
        for (int cell : walk.cells) {
            const int x = cell % mapWidth * TILE_SIZE, y = cell / mapWidth * TILE_SIZE;
            // He rides with his top 64 px above the lift's and his x from 24
            // left of the lift's to `reach` right of it.
            const int row = static_cast<int>(std::floor((y - 48) / static_cast<float>(TILE_SIZE)));
            for (int cx = x - 8; cx <= x + reach + 16; cx += 8) {
                const int column = cx / TILE_SIZE;
                if (row >= 0 && column >= 0 && column < mapWidth)
                    liftDeck[static_cast<size_t>(column + row * mapWidth)] = 1;
            }
        }
    }
}

// What a player whose centre is in this cell may stand on: the cell two
// below (he is two cells tall). Returns the climb he starts from there, -1 in
// the air. Water holds him up anywhere.
int SupportAt(int column, int row) {
    if (!liftDeck.empty() && column >= 0 && row >= 0 && column < mapWidth && row < mapHeight &&
        liftDeck[static_cast<size_t>(column + row * mapWidth)])
        return ClimbAfterGround();
    if (IsWater(MapCellAt(column, row, 0)) || IsWater(MapCellAt(column, row + 1, 0))) return ClimbAfterGround();
    for (int below = row + 1; below <= row + 2; ++below)
        if (MapCellAt(column, below, 2) == MARK_SPRING) return 0;
    const int t = MapCellAt(column, row + 2, 0);
    if (IsHazard(t) || IsHurtTile(t) || IsHiddenStarBlock(t)) return -1;
    const bool stands = !OpenForPlayer(column, row + 2) || IsOneWayFront(t) || t == TILE_ONE_WAY_BACK || IsFadingA(t) ||
                        IsFadingB(t) || IsCountBlock(t);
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
    for (int layer = 0; layer < field.layers; ++layer) {
        fieldToggle = layer;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const size_t cell = static_cast<size_t>(layer * plane + row * width + column);
                open[cell] = OpenForPlayer(column, row);
                swimming[cell] = IsWater(MapCellAt(column, row, 0)) && IsWater(MapCellAt(column, row + 1, 0));
                field.support[cell] = SupportAt(column, row);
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
            for (int before = 0; before < LEVELS; ++before) {
                const Step forward = StepFrom(support, swims, before, dc, dr);
                if (forward.climb == climb) relax(from * LEVELS + before, distance + forward.cost);
            }
        }
        auto found = entrancesByExit.find(cell);
        if (found != entrancesByExit.end())
            for (int entrance : found->second)
                for (int before = 0; before < LEVELS; ++before) relax(entrance * LEVELS + before, distance + PIPE_COST);
    }
}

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

// The distance of the player's centre over `field`, in field units scaled to
// pixels, with the way already made into the cell towards a nearer neighbour
// counted. 1e7 where the field does not reach.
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

// ---- Scoring a copy of the game -----------------------------------------------
struct Baseline {
    int life = 0;
};
Baseline baseline;

int LifeNow() { return lifePerDifficulty[difficulty]; }

// Lives a line may pay and go on. Where the player has made no way for a
// while, a line may take a hit to get past what hurts him (a thrower on his
// ledge): the hit is scored, and the line shows the way made past it. A fall
// and a game over always end a line.
int hitsAllowed = 0;

bool StageCleared() { return clearState != CLEAR_NONE; }
bool StageLost() {
    return baseline.life - LifeNow() > hitsAllowed || fellIntoHazard != 0 || gameOverState != GAME_OVER_NONE;
}

int BossHitPoints() {
    int total = 0;
    if (boss1Active == 1) total += std::max(boss1Hp, 0);
    if (boss2Active == 1) total += std::max(boss2Hp, 0);
    if (boss3Active == 1) total += std::max(boss3Hp, 0);
    if (boss4Active == 1) total += std::max(boss4Hp, 0);
    return total;
}

// Where the live boss stands (its centre, roughly), for the way towards it.
bool BossPlace(float& x, float& y) {
    if (boss1Active == 1) return x = boss1X + 32.f, y = boss1Y + 32.f, true;
    if (boss2Active == 1) return x = boss2X + 48.f, y = boss2Y + 32.f, true;
    if (boss3Active == 1) return x = boss3X + 48.f, y = boss3Y - 32.f, true;
    if (boss4Active == 1) {
        // She sleeps below state 0 and wakes when he comes near, but casts,
        // and can be hit, only once he has backed away beyond her reach:
        // then the place to be is well to her left, throwing fireballs.
        x = boss4State < 0 ? boss4X + 48.f : boss4X + 48.f - 300.f;
        y = playerY + 16;
        return true;
    }
    return false;
}

// Whether the player stands where a boss or its shots would hurt him were he
// not invincible: while he blinks the copies see no loss, but he must be
// clear of them when it ends.
bool InBossDanger() {
    const float px = playerX, py = playerY;
    if (boss1Active == 1) {
        if (boss1X - 16 < px && px < boss1X + 112 && boss1Y + 16 < py && py < boss1Y + 96) return true;
        for (int i = 0; i < BOSS1_HAMMERS; ++i)
            if (boss1ShotActive[i] && px >= boss1ShotX[i] - 24 && px <= boss1ShotX[i] + 24 &&
                py >= boss1ShotY[i] - 56 && py <= boss1ShotY[i] + 24)
                return true;
    }
    if (boss2Active == 1) {
        if (boss2X - 8 < px && px < boss2X + 104 && boss2Y - 40 < py && py < boss2Y + 104) return true;
        for (int i = 0; i < BOSS2_SPINES; ++i)
            if (boss2SpineX[i] - 28 < px && px < boss2SpineX[i] + 28 && boss2SpineY[i] - 60 < py &&
                py < boss2SpineY[i] + 28)
                return true;
    }
    if (boss3Active == 1 && boss3X - 24 <= px && px <= boss3X + 184 && boss3Y - 100 <= py && py <= boss3Y + 40)
        return true;
    if (boss4Active == 1) {
        if (boss4X - 24 < px && px < boss4X + 184 && boss4Y - 384 < py && py < boss4Y + 32) return true;
        for (int i = 0; i < BOSS4_BALLS; ++i)
            if (boss4ShotActive[i] && boss4ShotX[i] - 52 < px && px < boss4ShotX[i] + 20 && boss4ShotY[i] - 84 < py &&
                py < boss4ShotY[i] + 20)
                return true;
    }
    return false;
}

// A fall sends the player back to the ground he last landed on. When that was
// a tile a toggle block has since turned off, the return ends in mid-air over
// the same fall, again and again until the game is over.
bool ReturnPointGone() {
    const int column = static_cast<int>(lastLandX) / TILE_SIZE, row = static_cast<int>(lastLandY) / TILE_SIZE + 2;
    const int code = MapCellAt(column, row, 0);
    return (code == TILE_TOGGLE_OFF_SOLID && toggleSwitch != 0) || (code == TILE_TOGGLE_ON_SOLID && toggleSwitch != 1);
}

// The item a stage cannot be done without: the air item in space (the breath
// runs out at once, and with it the player floats over the walls), the fire
// power against the witch (only fireballs harm her). 0 when none is wanted.
int searchLevel = 0;  // above 0 while the player makes no way

bool breakableBlocksLeft = false;  // set at each search

bool ItemBlockLeft(int kind) {
    return AnyTile([kind](int t) { return IsItemBlock(t) && ItemKindOfBlock(t) == kind; });
}

int WantedItem() {
    if (stageGimmick == GIMMICK_SPACE && hasAirItem == 0) return 3;
    if (boss4Active == 1 && hasFirePower == 0) return 1;
    // Stuck: a wall too high for a plain jump may want the jump item.
    // Stuck: a wall of blocks only a fireball breaks wants the fire power.
    if (searchLevel > 0 && hasFirePower == 0 && ItemBlockLeft(1) && breakableBlocksLeft) return 1;
    if (searchLevel > 0 && hasJumpItem == 0 && ItemBlockLeft(2)) return 2;
    return 0;
}

// The field towards the wanted item: the cells where the player's centre is
// when he takes it (an item let out of its block), or else when his head
// bumps a block that holds it. A walk around the block, not through it: from
// below, a block's item sits a cell above it, on top.
int itemFieldKind = 0;
bool itemFieldOut = false;

bool ItemOut(int kind) {
    for (int i = 0; i < itemCount; ++i)
        if (itemActive[i] && itemKind[i] == kind) return true;
    return false;
}

void BuildItemField(int kind) {
    std::vector<std::pair<int, int>> targets;
    for (int i = 0; i < itemCount; ++i)
        if (itemActive[i] && itemKind[i] == kind)
            for (int y = itemY[i] - 63; y < itemY[i]; y += 8)
                for (int x = itemX[i] - 29; x < itemX[i] + 30; x += 8)
                    targets.push_back({(x + 16) / TILE_SIZE, (y + 16) / TILE_SIZE});
    itemFieldOut = !targets.empty();
    if (!itemFieldOut)
        for (int row = 0; row < mapHeight; ++row)
            for (int column = 0; column < mapWidth; ++column) {
                const int t = MapCellAt(column, row, 0);
                if (IsItemBlock(t) && ItemKindOfBlock(t) == kind) targets.push_back({column, row + 1});
            }
    itemFieldKind = kind;
    BuildField(itemField, targets);
}

// How far the player is from getting the wanted item; 1e7 when none is left.
// A copy that lets the item out of its block is a step nearer than one that
// only stands under it.
double DistanceToItem(int kind) {
    const bool out = ItemOut(kind);
    // A field made towards the block still leads there once the item is out
    // of it; one made for another item, or for an item since taken, does not.
    if (kind != itemFieldKind || (itemFieldOut && !out)) BuildItemField(kind);
    const double distance = DistanceOver(itemField);
    return out ? distance - 3000.0 : distance;
}

double Score(int framesUsed) {
    if (StageCleared()) return 1e9 - framesUsed;
    double score = 0;
    if (gameOverState != GAME_OVER_NONE) score -= 1e8;
    if (fellIntoHazard != 0) score -= 50000;
    if (ReturnPointGone()) score -= 40000;
    // The items are worth a detour: the air item keeps the breath in space,
    // the fire power wins boss fights.
    score += hasAirItem * 5000.0 + hasFirePower * 1500.0 + hasJumpItem * 300.0;
    // A running switch lays the count blocks the way on may need.
    score += 600.0 * (switchAActive + switchBActive + switchCActive);
    // Only a breath running short matters: diving at all must not look bad.
    if (airGauge < 96) score -= (96 - airGauge) * 60.0;
    const int lost = baseline.life - LifeNow();
    if (lost > 0) score -= lost * (LifeNow() <= 2 ? 40000.0 : hitsAllowed > 0 ? 100.0 : 8000.0);
    const int wanted = WantedItem();
    if (wanted != 0) {
        const double toItem = DistanceToItem(wanted);
        // Below every state with the item, whatever else that state costs.
        if (toItem < 1e7) return score - 4 * toItem - 1e6;
    }
    if (stageHasBoss == 1) {
        score -= BossHitPoints() * 60.0;
        if (playerInvincible != 0 && InBossDanger()) score -= 6000;
        // A boss still asleep is a fight not yet begun: waking it must never
        // look worse than standing off, though the place to be then moves
        // (the witch casts only once he backs away).
        const bool asleep = (boss1Active == 1 && boss1State < 0) || (boss2Active == 1 && boss2State < 0) ||
                            (boss3Active == 1 && boss3State < 0) || (boss4Active == 1 && boss4State < 0);
        if (asleep) score -= 2000;
        // The witch takes fireballs only, and they fly a good while before
        // they reach her: one on its way counts for most of its hit, so a
        // line throws at once rather than when the hit shows in its look-ahead.
        if (boss4Active == 1 && (boss4State == 1 || boss4State == 2))
            for (int i = 0; i < maxFireballs; ++i) {
                if (!fireballActive[i]) continue;
                const float ahead = fireballX[i] < boss4X ? boss4X - fireballX[i] : 0.f;
                if ((ahead == 0.f || fireballVelX[i] > 0) && fireballLife[i] * 4.f >= ahead) score += 25 * 60 * 0.6;
            }
        float bx, by;
        if (BossPlace(bx, by)) score -= 0.5 * std::fabs(playerX + 16 - bx) + 0.2 * std::fabs(playerY + 16 - by);
        else score -= DistanceToGoal();
    } else {
        score -= DistanceToGoal();
    }
    return score;
}

// ---- The look-ahead: forked copies of the game ---------------------------------
constexpr int MAX_DEPTH = 12;
struct Report {
    int32_t pid;
    int32_t depth;
    uint8_t moves[MAX_DEPTH];
    int32_t terminal;  // 1 cleared, -1 lost, 0 neither
    int32_t key[4];
    float x[MAX_DEPTH], y[MAX_DEPTH];  // where each move of the line left the player
    double score;
};

int reportPipe[2] = {-1, -1};

// What a copy does; the planner itself is the one copy with role PLANNER.
enum Role { PLANNER, TRYING };
Role role = PLANNER;
int activeMoves = MOVE_COUNT;
bool leavesRollOut = false;
uint8_t tryMoves[MAX_DEPTH];
float triedX[MAX_DEPTH], triedY[MAX_DEPTH];
int tryDepth = 0;
int frameInMove = 0;
int rollOutLeft = 0;
int airborneRollOut = 0;
constexpr int MAX_AIRBORNE_ROLL_OUT = 150;
int framesTried = 0;

constexpr int ROLL_OUT_FRAMES = 48;

void SendReport(int terminal) {
    Report r{};
    r.pid = getpid();
    r.depth = tryDepth;
    std::memcpy(r.moves, tryMoves, sizeof r.moves);
    std::memcpy(r.x, triedX, sizeof r.x);
    std::memcpy(r.y, triedY, sizeof r.y);
    r.terminal = terminal;
    r.key[0] = static_cast<int32_t>(std::lround(playerX / 4));
    r.key[1] = static_cast<int32_t>(std::lround(playerY / 4));
    r.key[2] = static_cast<int32_t>(std::lround(playerVelY * 2));
    r.key[3] = playerAirborne * 2 + (jumpLatch != 0);
    r.score = Score(framesTried);
    if (write(reportPipe[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
}

// Forks one copy per move; each goes on from here with its move held.
void Branch(bool leaves) {
    for (int move = 0; move < activeMoves; ++move) {
        pid_t pid = fork();
        if (pid < 0) continue;
        if (pid == 0) {
            role = TRYING;
            leavesRollOut = leaves;
            tryMoves[tryDepth++] = static_cast<uint8_t>(move);
            frameInMove = 0;
            HoldBits(KeysOfMove(move, 0));
            return;
        }
    }
}

// Forks one copy that plays the whole line and comes to rest: the line the
// last search chose, and every single move, so a line that is known to land
// is always among the candidates however the beam is cut.
uint8_t scheduled[MAX_DEPTH];
int scheduledCount = 0;

void TryLine(const std::vector<uint8_t>& moves) {
    if (moves.empty() || moves.size() > MAX_DEPTH) return;
    pid_t pid = fork();
    if (pid != 0) return;
    role = TRYING;
    leavesRollOut = true;
    scheduledCount = static_cast<int>(moves.size());
    std::copy(moves.begin(), moves.end(), scheduled);
    tryDepth = 0;
    tryMoves[tryDepth++] = scheduled[0];
    frameInMove = 0;
    HoldBits(KeysOfMove(scheduled[0], 0));
}

// A copy at the end of its move: it reports and waits to be told to branch
// (SIGUSR1, SIGUSR2 for the last level) or is killed.
void WaitForWord() {
    sigset_t words;
    sigemptyset(&words);
    sigaddset(&words, SIGUSR1);
    sigaddset(&words, SIGUSR2);
    // A copy nobody tells within a few minutes belongs to a planner that has
    // gone: it ends rather than wait for ever.
    const timespec patience{300, 0};
    const int word = sigtimedwait(&words, nullptr, &patience);
    if (word < 0) _exit(1);
    const pid_t self = getpid();
    Branch(word == SIGUSR2);
    if (getpid() == self) _exit(0);  // the branches go on without it
}

void TryingFrame() {
    ++framesTried;
    if (StageCleared()) {
        SendReport(1);
        _exit(0);
    }
    if (StageLost()) {
        SendReport(-1);
        _exit(0);
    }
    if (rollOutLeft > 0) {
        // At rest: on the ground for the usual while, or still in the air
        // after a long fall, which shows where it ends.
        --rollOutLeft;
        if (playerAirborne != 0 && rollOutLeft == 0 && airborneRollOut < MAX_AIRBORNE_ROLL_OUT) {
            ++airborneRollOut;
            rollOutLeft = 1;
        }
        if (rollOutLeft == 0) {
            SendReport(0);
            _exit(0);
        }
        return;
    }
    const int move = tryMoves[tryDepth - 1];
    if (++frameInMove < MOVE_FRAMES) {
        HoldBits(KeysOfMove(move, frameInMove));
        return;
    }
    triedX[tryDepth - 1] = playerX;
    triedY[tryDepth - 1] = playerY;
    if (tryDepth < scheduledCount) {
        const int next = scheduled[tryDepth];
        tryMoves[tryDepth++] = static_cast<uint8_t>(next);
        frameInMove = 0;
        HoldBits(KeysOfMove(next, 0));
        return;
    }
    if (leavesRollOut) {
        // Let go of every key for a while: a line is only as good as the
        // place it comes to rest, and a jump that ends in a pit shows as one.
        HoldBits(0);
        rollOutLeft = ROLL_OUT_FRAMES;
        return;
    }
    SendReport(0);
    WaitForWord();
}

bool ReadReports(size_t count, std::vector<Report>& into) {
    while (count > 0) {
        pollfd p{reportPipe[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return false;
        Report r;
        if (read(reportPipe[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return false;
        into.push_back(r);
        --count;
    }
    return true;
}

// The copies answer in any order: ties go to the shorter line, then the
// first moves in the table, so a run plans the same route every time.
bool Better(const Report& a, const Report& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.depth != b.depth) return a.depth < b.depth;
    return std::memcmp(a.moves, b.moves, sizeof a.moves) < 0;
}

// Whether two copies stand in the same state. Where the player has made no
// way for a while, copies within a few pixels of each other count as one,
// so the beam spreads out instead of filling with hops on the same spot.
bool SameState(const Report& a, const Report& b) {
    if (searchLevel == 0) return std::memcmp(a.key, b.key, sizeof a.key) == 0;
    return a.key[0] / 4 == b.key[0] / 4 && a.key[1] / 4 == b.key[1] / 4 && a.key[3] / 2 == b.key[3] / 2;
}

// Keeps the best report of each distinct state that can go on, best first.
std::vector<Report> Distinct(std::vector<Report> reports) {
    std::sort(reports.begin(), reports.end(), Better);
    std::vector<Report> kept;
    for (const Report& r : reports) {
        if (r.terminal != 0) continue;
        bool same = false;
        for (const Report& k : kept)
            if (SameState(k, r)) same = true;
        if (!same) kept.push_back(r);
    }
    return kept;
}

struct Choice {
    std::vector<uint8_t> moves;
    std::vector<float> x, y;
    double score;
    int terminal;
};

// The best line of moves from here, `depth` moves deep, `width` kept per level.
std::vector<uint8_t> incumbent;  // the rest of the line chosen last

Choice Search(int depth, int width) {
    std::vector<Report> all, level;
    tryDepth = 0;
    framesTried = 0;
    size_t lines = 0;
    if (!incumbent.empty()) {
        TryLine(incumbent);
        if (role != PLANNER) return {};
        ++lines;
    }
    for (int move = 0; move < activeMoves; ++move) {
        TryLine({static_cast<uint8_t>(move)});
        if (role != PLANNER) return {};
        ++lines;
    }
    if (!ReadReports(lines, all)) {
        std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
        std::exit(1);
    }
    Branch(depth == 1);
    if (role != PLANNER) return {};
    if (!ReadReports(static_cast<size_t>(activeMoves), level)) {
        std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
        std::exit(1);
    }
    for (int d = 2; d <= depth; ++d) {
        std::vector<Report> ranked = Distinct(level);
        size_t branched = 0;
        for (const Report& r : level) {
            bool keep = false;
            if (r.terminal == 0)
                for (size_t i = 0; i < ranked.size() && i < static_cast<size_t>(width); ++i)
                    if (ranked[i].pid == r.pid) keep = true;
            if (r.terminal != 0) all.push_back(r);
            if (keep) {
                kill(r.pid, d == depth ? SIGUSR2 : SIGUSR1);
                ++branched;
            } else if (r.terminal == 0) {
                // Not a candidate: only a line that has come to rest shows
                // whether it lands.
                kill(r.pid, SIGKILL);
            }
        }
        if (branched == 0) break;
        level.clear();
        if (!ReadReports(branched * activeMoves, level)) {
            std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
            std::exit(1);
        }
    }
    for (const Report& r : level) {
        all.push_back(r);
        if (r.terminal == 0) kill(r.pid, SIGKILL);
    }
    std::sort(all.begin(), all.end(), Better);
    const Report* best = &all.front();
    if (verbose > 1) {
        int lost = 0;
        for (const Report& r : all) lost += r.terminal == -1;
        std::fprintf(stderr, "    %zu lines, %d lost; the best:\n", all.size(), lost);
        for (size_t i = 0; i < all.size() && (i < 6 || verbose > 3); ++i) {
            std::fprintf(stderr, "    %.0f%s at (%d, %d):", all[i].score, all[i].terminal == -1 ? " lost" : "",
                         all[i].key[0] * 4, all[i].key[1] * 4);
            for (int m = 0; m < all[i].depth; ++m) std::fprintf(stderr, " %d", all[i].moves[m]);
            std::fprintf(stderr, "\n");
        }
    }
    Choice choice;
    choice.moves.assign(best->moves, best->moves + best->depth);
    choice.x.assign(best->x, best->x + best->depth);
    choice.y.assign(best->y, best->y + best->depth);
    choice.score = best->score;
    choice.terminal = best->terminal;
    return choice;
}

// ---- The planner's own run ------------------------------------------------------
std::string outputPath;
std::string preamble;
std::filesystem::path runFolder;
int onlyStage = 0;  // above 0: plan that one stage and stop
std::string ScriptText();
std::vector<std::string> notes;  // comment lines of the route
int resumeFrame = 0;             // frames before it replay `resumed`
std::vector<uint8_t> resumed;    // keys per frame of an earlier route

void WriteRoute(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return;
    std::fputs(ScriptText().c_str(), file);
    std::fclose(file);
}

// Routes of single stages (route_planner OUT STAGE) to play first: DIR/sN.txt
// holds stage N's. A stage's keys are played from its first frame of play;
// should the stage not be cleared by them, the planner takes over.
std::string stageRoutesFolder;

// The keys of a route file, per frame, and where each of its stages began.
struct StageStart {
    int stage, frame;
    std::string note;  // the route's line for it
};
struct RouteFile {
    std::vector<uint8_t> keys;
    std::vector<StageStart> stageStarts;
    std::vector<std::pair<int, int>> lives;  // stage, the lives it began with (where the route says)
    std::vector<int> continued;              // stages that went on after a game over
};

// The lives a stage alone begins with: those of a save that has reached it.
constexpr int LIVES_OF_A_STAGE_ALONE = 6;

bool ReadRouteFile(const std::string& path, RouteFile& into) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        int stage = 0, from = 0, first = 0, last = 0, life = 0;
        char word[32];
        if (std::sscanf(line, "# stage %d from frame %d", &stage, &from) == 2) {
            into.stageStarts.push_back({stage, from, std::string(line, std::strcspn(line, "\n"))});
            if (std::sscanf(line, "# stage %*d from frame %*d, life %d", &life) == 1)
                into.lives.push_back({stage, life});
        }
        if (std::sscanf(line, "# stage %d: a continue at frame %d", &stage, &from) == 2)
            into.continued.push_back(stage);
        if (std::sscanf(line, "key %31s %d %d", word, &first, &last) != 3 || first < 1 || last < first) continue;
        for (const KeyWord& key : KEYS) {
            if (std::strcmp(word, key.word) != 0) continue;
            if (static_cast<int>(into.keys.size()) <= last) into.keys.resize(static_cast<size_t>(last) + 1, 0);
            for (int f = first; f <= last; ++f) into.keys[static_cast<size_t>(f)] |= key.bit;
        }
    }
    std::fclose(file);
    return true;
}

int LifeNow();

enum class StageRoute { QUEUED, NONE, PLAN_HERE };

// A route that went through a game over and a continue replays only with
// the lives it was planned with: with more, the game over does not come
// where its keys answer the prompt, and the player strays.
StageRoute QueueStageRoute(int stage, std::deque<uint8_t>& into) {
    RouteFile route;
    if (stageRoutesFolder.empty() || !ReadRouteFile(stageRoutesFolder + "/s" + std::to_string(stage) + ".txt", route))
        return StageRoute::NONE;
    int lives = LIVES_OF_A_STAGE_ALONE;
    for (auto [n, life] : route.lives)
        if (n == stage) lives = life;
    if (std::count(route.continued.begin(), route.continued.end(), stage) > 0 && lives != LifeNow())
        return StageRoute::PLAN_HERE;
    for (const StageStart& start : route.stageStarts) {
        if (start.stage != stage) continue;
        for (size_t f = static_cast<size_t>(start.frame) + 1; f < route.keys.size(); ++f) into.push_back(route.keys[f]);
        return StageRoute::QUEUED;
    }
    return StageRoute::NONE;
}

// The keys of an earlier route, to go on from one of its frames.
bool LoadRoute(const std::string& path) {
    RouteFile route;
    if (!ReadRouteFile(path, route)) return false;
    resumed = std::move(route.keys);
    // A route of one stage alone was played from a save that reached it.
    if (!route.stageStarts.empty() && route.stageStarts.front().stage > 1 && route.stageStarts.size() == 1)
        onlyStage = route.stageStarts.front().stage;
    for (const StageStart& start : route.stageStarts)
        if (start.frame < resumeFrame) notes.push_back(start.note);
    return true;
}

// Writes the route (to OUTPUT.failed when it does not finish the game) and
// ends the planner. It is called between searches, when no copy is alive.
[[noreturn]] void Finish(bool finished, const char* why) {
    const std::string path = finished ? outputPath : outputPath + ".failed";
    WriteRoute(path);
    std::fprintf(stderr, "route_planner: %s; wrote %s\n", why, path.c_str());
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(runFolder, ignored);
    std::fflush(nullptr);
    _exit(finished ? 0 : 1);
}

std::vector<uint8_t> heldAt(2, 0);  // keys held in each frame, from the first stage on
bool planning = false;              // from the first stage's load
std::deque<uint8_t> planned;        // keys for the coming frames
int stageOnField = -1;
double bestDistance = 1e18;
int framesSinceProgress = 0;
bool gameCleared = false;
int stageStartFrame = 0;

bool Controllable() { return titleMode == 0 && IsRunningFrame() && warpState == WARP_NONE && fellIntoHazard == 0; }

void HoldFor(int frame, uint8_t bits) {
    if (static_cast<int>(heldAt.size()) <= frame) heldAt.resize(static_cast<size_t>(frame) + 1, 0);
    heldAt[static_cast<size_t>(frame)] = bits;
    HoldBits(bits);
}

// A stage the planner has not cleared in this many frames it gives up.
// A boss fight, where a game over goes on with a continue, gets longer.
constexpr int MAX_STAGE_FRAMES = 12000, MAX_BOSS_FRAMES = 40000;
bool expecting = false;
float expectedX = 0, expectedY = 0;
int expectedFrame = 0;

void Plan(int frame) {
    if (expecting && frame == expectedFrame && (playerX != expectedX || playerY != expectedY))
        std::fprintf(stderr, "  frame %d: the player is at (%.2f, %.2f), the copy saw (%.2f, %.2f)\n", frame, playerX,
                     playerY, expectedX, expectedY);
    expecting = false;
    const int stage = currentStage[difficulty];
    if (onlyStage > 0 && stageOnField > 0 && stage != stageOnField) Finish(true, "the stage was cleared");
    if (stage != stageOnField) {
        stageOnField = stage;
        incumbent.clear();
        WalkLiftRoutes();
        BuildStageField();
        if (verbose > 2) PrintField(goalField);
        bestDistance = 1e18;
        framesSinceProgress = 0;
        searchLevel = 0;
        stageStartFrame = frame;
        std::fprintf(stderr, "stage %d from frame %d, life %d\n", stage, frame, LifeNow());
        // A resumed route already says where its stage began.
        const std::string note = "# stage " + std::to_string(stage) + " from frame ";
        if (std::none_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.rfind(note, 0) == 0; }))
            notes.push_back(note + std::to_string(frame) + ", life " + std::to_string(LifeNow()));
        WriteRoute(outputPath + ".partial");
        const StageRoute alone = QueueStageRoute(stage, planned);
        if (alone == StageRoute::QUEUED) {
            std::fprintf(stderr, "  playing the route of stage %d alone\n", stage);
            return;
        }
        if (alone == StageRoute::PLAN_HERE)
            std::fprintf(stderr, "  the route of stage %d alone went on after a game over; planning it here\n", stage);
        if (alone == StageRoute::NONE && !stageRoutesFolder.empty()) {
            // No route of this stage yet: the route ends here, on escape.
            notes.push_back("# the route ends in stage " + std::to_string(stage) + ": save.dat holds reachedStage " +
                            std::to_string(reachedStage[difficulty]));
            // Written down before they are played: escape ends the process.
            heldAt.resize(std::max(heldAt.size(), static_cast<size_t>(frame) + 61), 0);
            for (int f = 1; f <= 60; ++f) {
                planned.push_back(ESCAPE);
                heldAt[static_cast<size_t>(frame + f)] = ESCAPE;
            }
            WriteRoute(outputPath);
            std::fprintf(stderr, "route_planner: no route of stage %d; the route ends there; wrote %s\n", stage,
                         outputPath.c_str());
            return;
        }
    }
    baseline.life = LifeNow();
    hitsAllowed = searchLevel > 0 && baseline.life > 3 ? 1 : 0;
    // The jump item lets him climb higher, the fire power breaks blocks: the
    // way may be another.
    static int fieldJumpItem = 0, fieldFirePower = 0;
    if (hasJumpItem != fieldJumpItem || hasFirePower != fieldFirePower) {
        fieldJumpItem = hasJumpItem;
        fieldFirePower = hasFirePower;
        BuildStageField();
    }
    breakableBlocksLeft = AnyTile([](int t) { return t == TILE_BREAKABLE; });
    // Built here, once, for all the copies of this search to share.
    if (const int wanted = WantedItem(); wanted != 0) BuildItemField(wanted);
    activeMoves = hasFirePower ? MOVE_COUNT : FIRST_FIRE_MOVE;
    static const int depths[] = {6, 9, 12};
    static const int widths[] = {10, 14, 18};
    Choice choice = Search(depths[searchLevel], widths[searchLevel]);
    if (role != PLANNER) return;
    if (verbose) {
        std::fprintf(stderr, "  frame %d at (%.0f, %.0f): score %.0f%s, line", frame, playerX, playerY, choice.score,
                     choice.terminal == 1    ? " (clears)"
                     : choice.terminal == -1 ? " (loses)"
                                             : "");
        for (uint8_t m : choice.moves) std::fprintf(stderr, " %d", m);
        std::fprintf(stderr, "\n");
    }
    // Play the first three moves of the line, or the whole line when it wins.
    const size_t playing = choice.terminal == 1 ? choice.moves.size() : std::min<size_t>(3, choice.moves.size());
    for (size_t i = 0; i < playing; ++i)
        for (int f = 0; f < MOVE_FRAMES; ++f) planned.push_back(KeysOfMove(choice.moves[i], f));
    incumbent.assign(choice.moves.begin() + static_cast<long>(playing), choice.moves.end());
    if (choice.terminal != 0) incumbent.clear();
    // The copy that tried the line saw where these moves leave the player;
    // the game played for real must agree, or the route will not replay.
    expecting = playing > 0 && (choice.terminal == 0 || playing < choice.moves.size());
    if (expecting) {
        expectedX = choice.x[playing - 1];
        expectedY = choice.y[playing - 1];
        expectedFrame = frame + static_cast<int>(playing) * MOVE_FRAMES;
    }

    const double now = stageHasBoss == 1 ? BossHitPoints() * 60.0 : DistanceToGoal();
    static int lastShown = 0;
    if (frame - lastShown >= 2000) {
        lastShown = frame;
        WriteRoute(outputPath + ".partial");
        std::fprintf(stderr, "  frame %d: stage %d, player at (%.0f, %.0f), %.0f to go\n", frame, stage, playerX,
                     playerY, now);
    }
    if (now < bestDistance - 16) {
        bestDistance = now;
        framesSinceProgress = 0;
        searchLevel = 0;
    } else {
        framesSinceProgress += static_cast<int>(playing) * MOVE_FRAMES;
        if (framesSinceProgress > 600 && searchLevel < 2) {
            ++searchLevel;
            framesSinceProgress = 0;
        }
    }
    const int maxFrames = stageHasBoss == 1 ? MAX_BOSS_FRAMES : MAX_STAGE_FRAMES;
    if (frame - stageStartFrame > maxFrames) {
        std::fprintf(stderr, "route_planner: stage %d not finished after %d frames (player at %.0f, %.0f)\n", stage,
                     maxFrames, playerX, playerY);
        Finish(false, "a stage was not finished");
    }
}

void PlannerFrame(int frame) {
    if (role == TRYING) {
        TryingFrame();
        return;
    }
    static bool titleSeen = false;
    if (titleMode == 1) titleSeen = true;
    if (titleSeen && titleMode == 0 && !gameCleared) planning = true;
    if (!planning) return;  // the script's own keys take the menus
    if (reachedStage[difficulty] >= 21) gameCleared = true;
    static int lastLife = LifeNow();
    if (LifeNow() < lastLife)
        std::fprintf(stderr, "  life %d in stage %d at frame %d, player at (%.0f, %.0f)%s%s\n", LifeNow(),
                     currentStage[difficulty], frame, playerX, playerY, fellIntoHazard ? ", fell into a hazard" : "",
                     stageHasBoss == 1 ? (", boss hit points " + std::to_string(BossHitPoints())).c_str() : "");
    lastLife = LifeNow();
    // Keys left over when a stage is cleared belong to no stage.
    if (clearState != CLEAR_NONE) planned.clear();
    uint8_t next = 0;
    if (gameCleared) {
        // The title comes up out of black; escape ends the game only in a
        // fade, so it is held once the title shows, before the fade-in ends.
        static int titleFrame = -1;
        if (titleMode == 1 && titleFrame < 0) titleFrame = frame;
        if (titleMode == 1 && frame - titleFrame >= 36) {
            // Escape on the title ends the game; the route ends with it.
            for (int f = 1; f <= 30; ++f) HoldFor(frame + f, ESCAPE);
            static bool written = false;
            if (!written) {
                written = true;
                notes.push_back("# the route ends after the staff roll: save.dat holds reachedStage " +
                                std::to_string(reachedStage[difficulty]));
                WriteRoute(outputPath);
                std::fprintf(stderr, "route_planner: played through in %d frames; wrote %s\n", frame,
                             outputPath.c_str());
            }
            next = ESCAPE;
        }
    } else if (frame < resumeFrame) {
        // The route so far, as an earlier run planned it.
        next = frame + 1 < static_cast<int>(resumed.size()) ? resumed[static_cast<size_t>(frame) + 1] : 0;
    } else if (!planned.empty()) {
        next = planned.front();
        planned.pop_front();
    } else if (Controllable()) {
        Plan(frame);
        if (role == TRYING) return;
        if (!planned.empty()) {
            next = planned.front();
            planned.pop_front();
        }
    } else if (gameOverState == GAME_OVER_PROMPT && continueCursor == 0) {
        // A player who loses every life may go on where he stands with a
        // fresh six: the route does that too rather than give up the stage.
        static int lastContinueFrame = -1;
        if (frame != lastContinueFrame + 1) {
            std::fprintf(stderr, "  game over in stage %d at frame %d: continuing\n", currentStage[difficulty], frame);
            notes.push_back("# stage " + std::to_string(currentStage[difficulty]) + ": a continue at frame " +
                            std::to_string(frame + 1));
        }
        lastContinueFrame = frame;
        next = RETURN;
    }
    HoldFor(frame + 1, next);
}

std::string ScriptText() {
    std::string text =
        "# The game on easy, as the route planner played it (tools/route_planner.cpp).\n"
        "# Regenerate with scripts/routes after a change to the rules of play.\n";
    text += preamble;
    for (const std::string& note : notes) text += note + "\n";
    for (const KeyWord& key : KEYS) {
        for (size_t f = 1; f < heldAt.size();) {
            if (!(heldAt[f] & key.bit)) {
                ++f;
                continue;
            }
            size_t last = f;
            while (last + 1 < heldAt.size() && (heldAt[last + 1] & key.bit)) ++last;
            text += std::string("key ") + key.word + " " + std::to_string(f) + " " + std::to_string(last) + "\n";
            f = last + 1;
        }
    }
    return text;
}

// Progress of a save that has reached `stage` on easy, so the title's
// "つづきから" offers it.
void WriteSaveReaching(int stage) {
    AccessSaveFile(SAVE_LOAD);
    reachedStage[DIFFICULTY_EASY] = static_cast<uint8_t>(stage);
    currentStage[DIFFICULTY_EASY] = static_cast<int8_t>(stage);
    AccessSaveFile(SAVE_STORE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[2], "--stages") == 0) {
        stageRoutesFolder = std::filesystem::absolute(argv[3]).string();
        argc = 2;
    }
    const bool resuming = argc == 5 && std::strcmp(argv[2], "--resume") == 0;
    if (resuming) resumeFrame = std::atoi(argv[4]);
    if (!(argc == 2 || (argc == 3 && std::atoi(argv[2]) >= 1 && std::atoi(argv[2]) <= STAGE_COUNT) ||
          (resuming && resumeFrame > 0))) {
        std::fprintf(stderr,
                     "usage: route_planner OUTPUT_SCRIPT [STAGE | --resume ROUTE FRAME | --stages DIR]\n"
                     "  STAGE: plan only that stage, from a save that has reached it (to study one stage)\n"
                     "  --resume: play ROUTE's keys up to FRAME (a stage's first frame) and plan from there\n"
                     "  --stages: play DIR/sN.txt, a route of stage N alone, where there is one\n");
        return 2;
    }
    outputPath = std::filesystem::absolute(argv[1]).string();
    onlyStage = argc == 3 ? std::atoi(argv[2]) : 0;
    if (resuming && !LoadRoute(argv[3])) {
        std::fprintf(stderr, "route_planner: cannot read %s\n", argv[3]);
        return 2;
    }
    // A folder of its own, so the save file the run keeps is nobody's.
    runFolder = std::filesystem::temp_directory_path() / ("nurupeko-routes-" + std::to_string(getpid()));
    std::filesystem::create_directories(runFolder);
    std::filesystem::copy_file(std::string(ROUTE_RUN_DIR) + "/data.bin", runFolder / "data.bin",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(runFolder);
    // Copies of the game are forked while it runs: no mixer thread may hold a
    // lock at that moment. Sounds change nothing in play.
    platform::test::SetSoundDeviceAbsent(true);
    // The menus: keyboard, a window, ゲームスタート, やさしい, つづきから, and
    // the stage (the first, or the one the save has reached).
    preamble = "answer yes\nanswer no\nkey return 2\nkey return 4\nkey return 6\n";
    // The stage select starts on the last stage reached.
    if (onlyStage > 1) WriteSaveReaching(onlyStage);
    preamble += "key return 8\n";
    if (!platform::test::BeginHeadless(preamble)) return 2;
    if (pipe(reportPipe) != 0) return 2;
    // Copies that end are reaped at once, also those whose parent went first.
    signal(SIGCHLD, SIG_IGN);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t words;
    sigemptyset(&words);
    sigaddset(&words, SIGUSR1);
    sigaddset(&words, SIGUSR2);
    sigprocmask(SIG_BLOCK, &words, nullptr);
    platform::test::SetFlipHook(PlannerFrame);

    const int result = RunGame(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    if (role != PLANNER) _exit(0);
    if (!gameCleared || result != 0) Finish(false, ("the game ended with " + std::to_string(result)).c_str());
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(runFolder, ignored);
    return 0;
}
