// The checker's use of the movement core: its hooks only record.
#include "maps/moves.h"

#include <algorithm>

#include "core/pickups.h"

namespace {

// With fire power the player can shoot a breakable block out of his way, or
// leave it and stand on it: it is passable to him but still carries him.
bool BreakableShotAway(const SimWorld& world, int t) { return t == TILE_BREAKABLE && world.hasFire; }

// Expects a fading tile: whatever is not kind A is treated as kind B. A carries from 96 up and B
// up to 159, so both carry from 96 to 159.
bool FadingCarries(const SimWorld& world, int t) {
    if (!world.blinkKnown) return true;
    if (IsFadingA(t)) return world.blinkTimer >= 96;
    return world.blinkTimer <= 159;
}

// A blink timer at which both kinds of fading tile carry the player.
constexpr int BLINK_BOTH_FADING_CARRY = 128;

MoveScene RunningScene(const SimWorld& world, const FmfMap& map) {
    MoveScene scene;
    scene.hasJumpItem = world.hasJump ? 1 : 0;
    scene.hasAirItem = world.hasAir ? 1 : 0;
    scene.mapWidth = map.width;
    scene.mapHeight = map.height;
    return scene;
}

void RecordBottom(void* context) { static_cast<SimEvents*>(context)->onBottom = true; }

// Each landing overwrites the one before, so the cell kept is the last one reported.
void RecordLanding(void* context, int column, int row, int code, bool) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    ev.landed = true;
    ev.landColumn = column;
    ev.landRow = row;
    ev.landCode = code;
}

void RecordHead(void* context, int column, int row, int code) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    ev.headBump = true;
    ev.headColumn = column;
    ev.headRow = row;
    ev.headCode = code;
}

void RecordSide(void* context, int column, int row) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    ev.sidePush = true;
    ev.sideColumn = column;
    ev.sideRow = row;
}

void RecordToggle(void* context) { static_cast<SimEvents*>(context)->toggled = true; }

void RecordSwitch(void* context, int which) { static_cast<SimEvents*>(context)->switchStarted = which; }

// The block stays as it is on the checker's map: the item is taken at once
// by the reach search.
void RecordItemBlock(void* context, int column, int row, int code) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    // The bump cell is shared with star blocks; itemBumped and starBlockBumped tell which kind was
    // hit.
    ev.itemBumped = code;
    ev.bumpColumn = column;
    ev.bumpRow = row;
}

// Shares the harm cell with RecordHazard, so when both happen the later one's cell remains.
void RecordHurt(void* context, int column, int row) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    ev.hurt = true;
    ev.harmColumn = column;
    ev.harmRow = row;
}

void RecordHazard(void* context, int column, int row, int) {
    SimEvents& ev = *static_cast<SimEvents*>(context);
    ev.hazard = true;
    ev.harmColumn = column;
    ev.harmRow = row;
}

// The hooks keep a pointer to events, which must outlive them. They set fields and never clear
// them, so a caller that wants the events of a single frame must pass a fresh SimEvents.
MoveHooks RecordingHooks(SimEvents& events) {
    MoveHooks hooks;
    hooks.context = &events;
    hooks.carriedByBottom = RecordBottom;
    hooks.landed = RecordLanding;
    hooks.headBumped = RecordHead;
    hooks.pushedAside = RecordSide;
    hooks.toggled = RecordToggle;
    hooks.switchStarted = RecordSwitch;
    hooks.itemBlockBumped = RecordItemBlock;
    hooks.hurt = RecordHurt;
    hooks.hazard = RecordHazard;
    return hooks;
}

// The star blocks' collision with the player, which the game's pickups run.
// The checker's map does not change: a hidden block stays hidden after a
// bump, where the game's shows as used from then on.
void StarBlocks(MoveBody& b, const FmfMap& map, int fc, int fr, SimEvents& ev) {
    bool bumped = false;
    for (int r = std::max(fr - 1, 0); r <= fr + 3 && r < map.height; r++)
        for (int c = std::max(fc - 1, 0); c <= fc + 2 && c < map.width; c++) {
            int t = map.layers[LAYER_TERRAIN][c + r * map.width];
            if (!IsStarBlock(t)) continue;
            float x = static_cast<float>(c * TILE_SIZE), y = static_cast<float>(r * TILE_SIZE);
            if (LandOnStarBlock(b, x, y)) {
                ev.landed = true;
                ev.landColumn = c;
                ev.landRow = r;
                ev.landCode = t;
            }
            if (HeadBumpsStarBlock(b, x, y)) {
                bumped = true;
                ev.starBlockBumped = true;
                ev.bumpColumn = c;
                ev.bumpRow = r;
            }
            if (!IsHiddenStarBlock(t) && PushOutOfStarBlock(b, x, y)) {
                ev.sidePush = true;
                ev.sideColumn = c;
                ev.sideRow = r;
            }
        }
    if (bumped) FallAwayFromStarBlock(b);
}

}  // namespace

// The grid points into the map's own layers: it is valid while the map lives and is not resized.
// The strides make the index column + row * width.
MoveGrid GridOf(const FmfMap& map) {
    MoveGrid grid;
    grid.terrain = map.layers[LAYER_TERRAIN].data();
    grid.markers = map.layers[LAYER_MARKERS].data();
    grid.columnStride = 1;
    grid.rowStride = map.width;
    grid.width = grid.maxColumns = map.width;
    grid.height = grid.maxRows = map.height;
    return grid;
}

bool PlayerPassable(const FmfMap& map, const SimWorld& world, int column, int row) {
    // The sides and the bottom edge block him, while the space above the map is open, so a jump
    // may leave the top.
    if (column < 0 || column >= map.width || row >= map.height) return false;
    if (row < 0) return true;
    int t = map.At(LAYER_TERRAIN, column, row);
    int m = map.At(LAYER_MARKERS, column, row);
    if (IsOrdinarySolid(t)) return m == MARK_PASSABLE || BreakableShotAway(world, t);
    if (t == TILE_TOGGLE_OFF_SOLID) return world.toggle == 1;
    if (t == TILE_TOGGLE_ON_SOLID) return world.toggle == 0;
    // These count as impassable because a simulated move that touches them is dropped.
    if (IsHurtTile(t) || IsHazard(t)) return false;
    if (IsPipe(t) || IsItemBlock(t) || IsConveyor(t) || IsToggleBlock(t) || t == TILE_EMPTIED_ITEM_BLOCK ||
        IsStarBlock(t))
        return false;
    // A switch floor gives way while its switch runs; a count block does the reverse and is solid
    // during that time.
    if (IsSwitchFloor(t)) return world.switchRunning[SwitchOfFloor(t)];
    if (IsCountBlock(t)) return !world.switchRunning[SwitchOfCountBlock(t)];
    if (IsStarSwitch(t)) return world.starSwitchUsed;
    // Whatever is left lets him through, including one-way and fading tiles, which PlayerLandable
    // may still let him stand on.
    return true;
}

// Not the opposite of PlayerPassable: a breakable block with fire power, or a one-way tile, is
// both, and a spike is neither.
bool PlayerLandable(const FmfMap& map, const SimWorld& world, int column, int row) {
    if (column < 0 || column >= map.width || row < 0) return false;
    // The row below the map counts as ground, in line with the onBottom event.
    if (row >= map.height) return true;
    int t = map.At(LAYER_TERRAIN, column, row);
    int m = map.At(LAYER_MARKERS, column, row);
    if (IsOrdinarySolid(t)) return m != MARK_PASSABLE;
    if (t == TILE_TOGGLE_OFF_SOLID) return world.toggle == 0;
    if (t == TILE_TOGGLE_ON_SOLID) return world.toggle == 1;
    if (IsPipe(t) || IsItemBlock(t) || IsConveyor(t) || IsToggleBlock(t) || t == TILE_EMPTIED_ITEM_BLOCK ||
        t == TILE_ONE_WAY_BACK || IsStarBlock(t) || IsOneWayFront(t))
        return true;
    if (IsFadingA(t) || IsFadingB(t)) return FadingCarries(world, t);
    if (IsSwitchFloor(t)) return !world.switchRunning[SwitchOfFloor(t)];
    if (IsCountBlock(t)) return world.switchRunning[SwitchOfCountBlock(t)];
    if (IsStarSwitch(t)) return !world.starSwitchUsed;
    return false;
}

void StepPlayer(MoveBody& body, const SimInput& in, const SimWorld& world, const FmfMap& map, SimEvents& ev) {
    MoveScene scene = RunningScene(world, map);
    MoveInput input;
    input.left = in.dir < 0;
    input.right = in.dir > 0;
    input.jump = in.jump ? 1 : 0;
    StepPlayerInPlay(body, input, scene, RecordingHooks(ev));
}

// Uses a default SimWorld, so the demo player has no items, and passes no input because the
// autopilot decides the moves.
void StepDemoPlayer(MoveBody& body, const FmfMap& map, SimEvents& ev) {
    MoveScene scene = RunningScene(SimWorld(), map);
    StepPlayerOnTitle(body, scene, RecordingHooks(ev));
}

void RidePlatforms(MoveBody& b, const std::vector<SimPlatform>& platforms, SimEvents& ev) {
    for (const SimPlatform& p : platforms) {
        // For a platform at y = 320, a falling player with y from 252 to 268 is set to 256. The
        // downward speed of 0.6 he is then given still exceeds 0.05, so he can pass this test
        // again on the next frame.
        if (b.x >= p.x - 24 && b.x <= p.x + p.reach && b.y >= p.y - 68 && b.y <= p.y - 52 &&
            static_cast<double>(b.velY) > 0.05) {
            b.airborne = 0;
            b.velY = 0.6f;
            b.y = p.y - 64;
            ev.platformRidden = p.id;
        }
    }
}

// Depends on the map's codes alone and not on the switches or toggle, so one result serves a whole
// search; it must be rebuilt when the map changes.
std::vector<uint8_t> ActiveCells(const FmfMap& map) {
    std::vector<uint8_t> active(static_cast<size_t>(map.width) * map.height, 0);
    for (int r = 0; r < map.height; r++)
        for (int c = 0; c < map.width; c++) {
            int t = map.At(LAYER_TERRAIN, c, r), m = map.At(LAYER_MARKERS, c, r);
            uint8_t bits = 0;
            // Star blocks get a bit of their own because StarBlocks handles them, not the core's
            // terrain pass.
            if (IsStarBlock(t)) bits |= ACTIVE_STAR_BLOCK;
            else if (!IsInertForPlayer(t)) bits |= ACTIVE_TERRAIN;
            if (IsDurationMarker(m) || m == MARK_SPRING) bits |= ACTIVE_MARKER;
            active[c + r * map.width] = bits;
        }
    return active;
}

void CollidePlayer(MoveBody& b, SimWorld& world, const FmfMap& map, SimGimmick gimmick, SimEvents& ev,
                   const std::vector<uint8_t>* active) {
    // Cleared before the early return below, so that contacts from the previous frame do not
    // linger when nothing is near.
    b.inWater = 0;
    b.onGround = 0;
    b.pipeContactBits = 0;
    MoveGrid grid = GridOf(map);
    MoveWindow window = WindowAround(b, grid);
    int fc = window.firstColumn, fr = window.firstRow;
    uint8_t near = ACTIVE_TERRAIN | ACTIVE_STAR_BLOCK | ACTIVE_MARKER;
    if (active) {
        // Gathers the bits of the same neighbourhood that StarBlocks scans: up to four columns by
        // five rows, clipped to the map. Each pass below runs only if its bit turned up.
        near = 0;
        for (int r = std::max(fr - 1, 0); r <= fr + 3 && r < map.height; r++)
            for (int c = std::max(fc - 1, 0); c <= fc + 2 && c < map.width; c++) near |= (*active)[c + r * map.width];
        if (!near) return;
    }
    if (near & ACTIVE_STAR_BLOCK) {
        StarBlocks(b, map, fc, fr, ev);
        // They may have moved him: the terrain pass looks from where he is
        // now, as the game's collision runs after the pickups.
        window = WindowAround(b, grid);
    }

    if (near & ACTIVE_TERRAIN) {
        // The core works on its own copy of the stage state. The toggle and switches are copied
        // back after the pass, since touching a tile can change them; the blink timer is not.
        MoveWorld moveWorld;
        moveWorld.toggleSwitch = world.toggle;
        for (int k = 0; k < 3; k++) moveWorld.switchActive[k] = world.switchRunning[k] ? 1 : 0;
        moveWorld.starSwitchState = world.starSwitchUsed ? 1 : 0;
        moveWorld.blinkTimer = world.blinkKnown ? world.blinkTimer : BLINK_BOTH_FADING_CARRY;
        // The marker pass uses the window returned here, or the earlier one when no terrain is
        // near.
        window = CollideWithTerrain(b, moveWorld, grid, RecordingHooks(ev));
        world.toggle = moveWorld.toggleSwitch;
        for (int k = 0; k < 3; k++) world.switchRunning[k] = moveWorld.switchActive[k] != 0;
        world.starSwitchUsed = moveWorld.starSwitchState != 0;
    }

    if (near & ACTIVE_MARKER) {
        MoveMarkers found = ReadMarkers(b, grid, window);
        // A negative duration means no marker was touched. The checker notes the contact and drops
        // the length.
        if (found.switchDuration >= 0) {
            world.durationSet = true;
            ev.durationTouched = true;
        }
        if (found.sprung) {
            ev.spring = true;
            ev.springColumn = found.springColumn;
            ev.springRow = found.springRow;
        }
    }

    // Comes last because inWater was cleared at the top and has to be set again by the passes
    // above. In the wind and space gimmicks water has no such effect.
    if (gimmick == SIM_GIMMICK_NONE && b.inWater) SwimInWater(b);
}

// Places a default body at the point and runs the same marker read as CollidePlayer, so both agree
// on which cells he overlaps. Neither the map nor a real player changes.
int EntranceIndexAt(const FmfMap& map, float x, float y) {
    MoveBody body;
    body.x = x;
    body.y = y;
    MoveGrid grid = GridOf(map);
    return ReadMarkers(body, grid, WindowAround(body, grid)).pipeEntrance;
}
