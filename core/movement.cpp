#include "core/movement.h"

#include <cmath>

#include "core/map_format.h"

namespace {

// ---- The player step -------------------------------------------------------

constexpr float WALK_ACCELERATION = 0.275f;
constexpr float FRICTION_STEP = 0.15f;
constexpr float TOP_SPEED = 5.5f;
constexpr float SLOWED_TOP_SPEED = 1.375f;
constexpr float JUMP_SPEED = -6.0f;
constexpr float LARGEST_GRAVITY_RELIEF = 0.025f;
constexpr float CLEAR_BANNER_FALL = 0.275f;
constexpr float WALK_FRAME_DISTANCE = 9.5f;
constexpr float WATER_FASTEST_RISE = 4.5f;

// The autopilot walks slower than a player can and has no friction.
constexpr float DEMO_ACCELERATION = 0.22f;
constexpr float DEMO_TOP_SPEED = 2.9729729f;
constexpr float DEMO_SLOWED_TOP_SPEED = 1.1f;
constexpr float DEMO_GRAVITY = 0.4f;

constexpr float WATER_SPEED_KEPT = 0.95f;

void RunPipeStep(PipeStep step, MoveBody& body, MoveScene& scene, const MoveHooks& hooks) {
    if (hooks.pipe) hooks.pipe(hooks.context, step, body, scene);
}

// Walking, friction and pipe entry answer the controls only in this state.
bool ControlsOpen(const MoveScene& s) {
    return s.paused == 0 && s.stageRunning == 1 && s.clearState == MOVE_CLEAR_NONE && s.gameOverState == 0 &&
           s.caught == 0 && s.fellIntoHazard == 0 && s.inPipe == 0;
}

void WalkFromInput(MoveBody& body, const MoveInput& input) {
    // Left first, then right: both held keep the speed and face right.
    if (input.left) {
        body.facing = 1;
        body.velX += -WALK_ACCELERATION;
    }
    if (input.right) {
        body.facing = 0;
        body.velX += WALK_ACCELERATION;
    }
}

void FrictionStep(MoveBody& body) {
    if (body.velX > 0.0f) {
        body.velX -= FRICTION_STEP;
        if (body.velX <= 0.0f) body.velX = 0.0f;
    } else if (body.velX < 0.0f) {
        body.velX += FRICTION_STEP;
        if (body.velX >= 0.0f) body.velX = 0.0f;
    }
}

void ApplyFriction(MoveBody& body, const MoveInput& input) {
    // The keyboard brakes also while one direction is held; the pad brakes
    // once per released direction, so it stops twice as fast.
    if (!input.controller) {
        if (!(input.left && input.right)) FrictionStep(body);
    } else {
        if (!input.left) FrictionStep(body);
        if (!input.right) FrictionStep(body);
    }
}

void UpdateGravityRelief(MoveBody& body) {
    body.gravityRelief = fabsf(body.velX);
    if (body.gravityRelief > LARGEST_GRAVITY_RELIEF) body.gravityRelief = LARGEST_GRAVITY_RELIEF;
}

void Jump(MoveBody& body, const MoveInput& input, const MoveScene& s, const MoveHooks& hooks) {
    if (input.jump != 0 && body.airborne == 0 && body.jumpLatch == 0 && s.paused == 0 && s.gameOverState == 0 &&
        s.caught == 0 && s.slowed == 0 && s.fellIntoHazard == 0 && s.inPipe == 0 && s.stageRunning == 1 &&
        s.clearState == MOVE_CLEAR_NONE) {
        body.airborne = 1;
        body.velY = JUMP_SPEED;
        body.jumpLatch = 1;
        if (hooks.jumped) hooks.jumped(hooks.context);
    }
    // A held key keeps the latch set, so every jump needs a fresh press; a
    // latch the terrain collision set blocks the next frame's jump too.
    body.jumpLatch = input.jump;
}

void ApplyGravity(MoveBody& body, const MoveInput& input, const MoveScene& s) {
    if (s.inPipe != 0) return;
    // The return after a hazard flies straight, except with the jump item.
    if (s.fellIntoHazard == 1 && s.hasJumpItem != 1) return;
    if (s.paused != 0 || s.clearState != MOVE_CLEAR_NONE || s.gameOverState != 0) return;
    // Holding the jump button makes the player lighter; the items more so.
    struct Gravity {
        float held, released;
    };
    static const Gravity GRAVITY[2][2] = {
        {{0.15f, 0.4f}, {0.12f, 0.3f}},    // without the air item: without, with the jump item
        {{0.095f, 0.2f}, {0.08f, 0.14f}},  // with the air item
    };
    const Gravity& gravity = GRAVITY[s.hasAirItem == 1][s.hasJumpItem == 1];
    float increment = input.jump != 0 ? gravity.held : gravity.released;
    body.velY += increment - body.gravityRelief;
}

// The clear banner's fall and the vertical limits of air and water; moving
// down always marks the player airborne until something lands him.
void LimitVerticalSpeed(MoveBody& body, const MoveScene& s) {
    if (s.clearState == MOVE_CLEAR_DESCENDING) body.velY += CLEAR_BANNER_FALL;
    float fastestFall;
    if (s.hasAirItem == 1) fastestFall = body.inWater == 1 ? 1.0f : 2.2f;
    else fastestFall = body.inWater == 1 ? 2.5f : 5.5f;
    if (body.velY > fastestFall) {
        body.velY = fastestFall;
        body.airborne = 1;
    } else if (body.inWater == 1 && body.velY < -WATER_FASTEST_RISE) {
        body.velY = -WATER_FASTEST_RISE;
    } else if (body.velY > 0.0f) {
        body.airborne = 1;
    }
}

void LimitHorizontalSpeed(MoveBody& body, float topSpeed) {
    if (body.velX < -topSpeed) body.velX = -topSpeed;
    if (body.velX > topSpeed) body.velX = topSpeed;
}

void MoveBodyOn(MoveBody& body, MoveScene& s, const MoveHooks& hooks) {
    if (s.inPipe != 0) {
        RunPipeStep(PIPE_TRAVEL, body, s, hooks);
        return;
    }
    // The clear banner and the return after a hazard do not stop this.
    if (s.paused == 0 && s.stageRunning == 1 && s.gameOverState == 0 && s.caught == 0) {
        // The wind pushes him but does not walk him.
        body.x = body.x + (body.windForce + body.velX);
        body.y += body.velY;
        body.walkDistance += body.velX;
    }
}

void KeepInBounds(MoveBody& body, const MoveScene& s, const MoveHooks& hooks) {
    if (s.cameraFollow == 1) {
        if (body.x < 0.0f) body.x = 0.0f;
        if (body.y < 0.0f) body.y = 0.0f;
        if (body.x > s.mapWidth * 32 - 32) body.x = static_cast<float>(s.mapWidth * 32 - 32);
    } else {
        // A boss arena with the camera fixed: the player stays on the screen.
        if (body.x < -s.scrollX) body.x = -s.scrollX;
        if (body.y < 0.0f) body.y = 0.0f;
        if (body.x > 608.0f - s.scrollX) body.x = 608.0f - s.scrollX;
    }
    // The bottom edge of the map carries the player like a floor.
    if (body.y > s.mapHeight * 32 - 64) {
        body.y = static_cast<float>(s.mapHeight * 32 - 64);
        body.jumpLatch = 0;
        body.airborne = 0;
        if (hooks.carriedByBottom) hooks.carriedByBottom(hooks.context);
    }
}

void AnimateWalk(MoveBody& body) {
    if (body.walkDistance > WALK_FRAME_DISTANCE || body.walkDistance < -WALK_FRAME_DISTANCE) {
        body.animFrame = body.animFrame >= 7 ? 0 : body.animFrame + 1;
        body.walkDistance = 0.0f;
    }
}

// ---- The terrain pass -------------------------------------------------------

constexpr int WINDOW_COLUMNS = 21;
constexpr int WINDOW_ROWS = 16;
// Of the 21 x 16 window only these cells can meet the 32 x 64 box: no test
// reaches further than 36 pixels right of a cell's left edge or 68 pixels
// below its top, and the corrections of one call move the player at most one
// cell and a conveyor step right of his cell and half a cell down. The cells
// beyond never pass a test, so leaving them out changes nothing.
constexpr int REACH_COLUMNS = 3;
constexpr int REACH_ROWS = 4;

const float CONVEYOR_PUSH[6] = {-1.8f, 1.8f, -3.6f, 3.6f, -7.2f, 7.2f};

// One cell of the terrain pass, with the body read afresh by every test:
// each test sees what the earlier ones of this call changed.
struct CellPass {
    MoveBody& b;
    MoveWorld& world;
    const MoveHooks& hooks;
    int column, row;
    float h, l;

    bool Land(float halfWidth, int code, bool recordsReturnPoint) {
        if (h - halfWidth < b.x && b.x < h + halfWidth && l - 68 < b.y && b.y < l - 56 && b.velY > 0) {
            b.airborne = 0;
            b.velY = 0.0f;
            b.y = l - 64;
            if (hooks.landed) hooks.landed(hooks.context, column, row, code, recordsReturnPoint);
            return true;
        }
        return false;
    }

    bool HeadTouches() const { return h - 26 < b.x && b.x < h + 26 && l + 16 < b.y && b.y < l + 28 && b.velY < 0; }

    // The player's top stays 4 pixels inside the tile.
    bool BumpHead(int code) {
        if (!HeadTouches()) return false;
        b.airborne = 1;
        b.velY = 0.3f;
        b.y = l + 28;
        if (hooks.headBumped) hooks.headBumped(hooks.context, column, row, code);
        return true;
    }

    bool InSideBand() const { return l - 56 < b.y && b.y < l + 16; }
    bool TouchesLeftSide() const { return h - 32 < b.x && b.x < h + 8 && InSideBand(); }
    bool TouchesRightSide() const { return h - 8 < b.x && b.x < h + 32 && InSideBand(); }

    // A wall also stops the wind from pushing the player into it.
    void PushOutOfWall() {
        if (TouchesLeftSide()) {
            b.velX = 0.0f;
            b.windForce = 0.0f;
            b.x = h - 32;
            if (hooks.pushedAside) hooks.pushedAside(hooks.context, column, row);
        }
        if (TouchesRightSide()) {
            b.velX = 0.0f;
            b.windForce = 0.0f;
            b.x = h + 32;
            if (hooks.pushedAside) hooks.pushedAside(hooks.context, column, row);
        }
    }

    // Blocks a jump in the next frame while the head is just under the tile.
    void CeilingLatch() {
        if (h - 30 < b.x && b.x < h + 30 && l + 28 < b.y && b.y < l + 36) b.jumpLatch = 2;
    }

    // Landing, head, left push and right push, with the extras of the tile
    // applied as part of the landing or the bump, before the next test.
    template <typename OnLand, typename OnHead>
    void FullSet(float halfWidth, int code, bool recordsReturnPoint, OnLand onLand, OnHead onHead) {
        if (Land(halfWidth, code, recordsReturnPoint)) onLand();
        if (BumpHead(code)) onHead();
        PushOutOfWall();
    }
    void FullSet(float halfWidth, int code, bool recordsReturnPoint) {
        FullSet(
            halfWidth, code, recordsReturnPoint, [] {}, [] {});
    }

    // Hurt tiles do not move the player; the top window differs by tile.
    void HurtContacts(float topWindowHigh, float topWindowLow) {
        auto hurt = [this] {
            if (hooks.hurt) hooks.hurt(hooks.context, column, row);
        };
        if (h - 28 < b.x && b.x < h + 28 && l - topWindowHigh < b.y && b.y < l - topWindowLow && b.velY > 0) hurt();
        if (HeadTouches()) hurt();
        if (TouchesLeftSide()) hurt();
        if (TouchesRightSide()) hurt();
    }

    // Poison and deadly liquid stop the player and then hurt him.
    void HazardContacts(int code) {
        auto hazard = [this, code] {
            if (hooks.hazard) hooks.hazard(hooks.context, column, row, code);
        };
        if (h - 28 < b.x && b.x < h + 28 && l - 68 < b.y && b.y < l - 56 && b.velY > 0) {
            b.airborne = 0;
            b.velY = 0.0f;
            b.y = l - 64;
            hazard();
        }
        if (HeadTouches()) {
            b.airborne = 1;
            b.velY = 0.0f;
            b.y = l + 28;
            hazard();
        }
        if (TouchesLeftSide()) {
            b.velX = 0.0f;
            b.windForce = 0.0f;
            b.velY = 0.0f;
            b.x = h - 32;
            hazard();
        }
        if (TouchesRightSide()) {
            b.velX = 0.0f;
            b.windForce = 0.0f;
            b.velY = 0.0f;
            b.x = h + 32;
            hazard();
        }
    }

    // A sum, not a bitwise or: only both halves of one mouth and nothing else
    // give one of the entry values.
    void PipeMouthContacts(int code) {
        if (h - 24 < b.x && b.x < h + 24) {
            if (l - 68 < b.y && b.y < l - 56) {
                if (code == 72) b.pipeContactBits += 1;
                if (code == 73) b.pipeContactBits += 2;
            }
            if (l + 24 < b.y && b.y < l + 36) {
                if (code == 74) b.pipeContactBits += 4;
                if (code == 75) b.pipeContactBits += 8;
            }
        }
        bool besideBand = l - 56 < b.y && b.y < l + 32;
        if (h - 36 < b.x && b.x < h - 24 && besideBand) {
            if (code == 76) b.pipeContactBits += 16;
            if (code == 77) b.pipeContactBits += 32;
        }
        if (h + 24 < b.x && b.x < h + 36 && besideBand) {
            if (code == 78) b.pipeContactBits += 64;
            if (code == 79) b.pipeContactBits += 128;
        }
    }

    void StartSwitch(int which) {
        world.switchActive[which] = 1;
        if (hooks.switchStarted) hooks.switchStarted(hooks.context, which);
    }

    // The blocks of the cell's code, in the game's order. A code belongs to
    // one block, except that a pipe mouth is a pipe as well, so one branch
    // applies per cell; the blocks that follow an item block in the order
    // cannot take the emptied block it leaves.
    void Run(int code, int marker) {
        auto none = [] {};
        if (IsOrdinarySolid(code)) {
            if (marker != MARK_PASSABLE)
                FullSet(
                    26, code, true, [this] { b.onGround = 1; }, none);
        } else if (IsPipe(code)) {
            FullSet(28, code, true);
            CeilingLatch();
            if (IsPipeMouth(code)) PipeMouthContacts(code);
        } else if (IsToggleBlock(code)) {
            FullSet(28, code, false, none, [this] {
                world.toggleSwitch ^= 1;
                if (hooks.toggled) hooks.toggled(hooks.context);
            });
        } else if (code == TILE_TOGGLE_OFF_SOLID) {
            if (world.toggleSwitch == 0) FullSet(28, code, true);
        } else if (code == TILE_TOGGLE_ON_SOLID) {
            if (world.toggleSwitch == 1) FullSet(28, code, true);
        } else if (IsLowHurtTile(code)) {
            HurtContacts(60, 52);
        } else if (IsHurtTile(code)) {
            HurtContacts(68, 56);
        } else if (IsHazard(code)) {
            HazardContacts(code);
        } else if (IsWater(code)) {
            if (h - 32 < b.x && b.x < h + 32 && l - 32 < b.y && b.y < l + 32) b.inWater = 1;
        } else if (IsConveyor(code)) {
            // The push comes with the landing, so it acts once per frame on the belt.
            FullSet(
                28, code, false,
                [this, code] {
                    float push = CONVEYOR_PUSH[code - 96];
                    b.x += world.toggleSwitch == 1 ? -push : push;
                },
                none);
            CeilingLatch();
        } else if (code == TILE_EMPTIED_ITEM_BLOCK) {
            FullSet(28, code, false);
            CeilingLatch();
        } else if (code == TILE_ONE_WAY_BACK) {
            Land(28, code, true);
        } else if (IsSwitchFloor(code)) {
            // A running switch lets the player through its floor.
            if (world.switchActive[SwitchOfFloor(code)] == 0)
                FullSet(
                    28, code, false, [this, code] { StartSwitch(SwitchOfFloor(code)); }, none);
        } else if (IsCountBlock(code)) {
            if (world.switchActive[SwitchOfCountBlock(code)] == 1) FullSet(28, code, false);
        } else if (IsStarSwitch(code)) {
            if (world.starSwitchState == 0) {
                FullSet(
                    28, code, false,
                    [this] {
                        world.starSwitchState = 1;
                        if (hooks.switchStarted) hooks.switchStarted(hooks.context, 3);
                    },
                    none);
            }
        } else if (IsItemBlock(code)) {
            FullSet(28, code, false, none, [this, code] {
                if (hooks.itemBlockBumped) hooks.itemBlockBumped(hooks.context, column, row, code);
            });
        } else if (IsOneWayFront(code)) {
            Land(28, code, false);
        } else if (IsFadingA(code)) {
            if (world.blinkTimer >= 96) Land(28, code, false);
        } else if (IsFadingB(code)) {
            if (world.blinkTimer <= 159) Land(28, code, false);
        }
    }
};

// The cell under a position. The grid has no cells left of or above the map,
// and another actor may have moved the player there after his own step
// clamped him (a start in row 0 stands at y -32): such a window starts at 0.
int FirstCellOf(float position, int cells) {
    if (!(position > 0.0f)) return 0;
    if (position >= cells * 32.0f) return cells;
    return static_cast<int>(position * 0.03125f);
}

int LastRow(MoveWindow w, const MoveGrid& grid, int reach) {
    int last = w.firstRow + reach;
    if (last > w.firstRow + WINDOW_ROWS) last = w.firstRow + WINDOW_ROWS;
    if (last > grid.height) last = grid.height;
    if (last > grid.maxRows) last = grid.maxRows;
    return last;
}

int LastColumn(MoveWindow w, const MoveGrid& grid, int reach) {
    int last = w.firstColumn + reach;
    if (last > w.firstColumn + WINDOW_COLUMNS) last = w.firstColumn + WINDOW_COLUMNS;
    if (last > grid.width) last = grid.width;
    if (last > grid.maxColumns) last = grid.maxColumns;
    return last;
}

}  // namespace

void StepPlayerInPlay(MoveBody& body, const MoveInput& input, MoveScene& scene, const MoveHooks& hooks) {
    if (scene.inPipe != 0) RunPipeStep(PIPE_COUNT_FRAME, body, scene, hooks);
    bool controlsOpen = ControlsOpen(scene);
    if (controlsOpen) WalkFromInput(body, input);
    if (hooks.pipe) {
        if (ControlsOpen(scene)) RunPipeStep(PIPE_ENTER, body, scene, hooks);
        RunPipeStep(PIPE_END_PHASES, body, scene, hooks);
        // Tested again: friction acts in the frame a pipe is left, not in the
        // frame one is entered.
        controlsOpen = ControlsOpen(scene);
    }
    if (controlsOpen) ApplyFriction(body, input);
    UpdateGravityRelief(body);
    Jump(body, input, scene, hooks);
    ApplyGravity(body, input, scene);
    if (scene.fellIntoHazard != 1) {
        LimitVerticalSpeed(body, scene);
        LimitHorizontalSpeed(body, scene.slowed == 1 ? SLOWED_TOP_SPEED : TOP_SPEED);
    }
    MoveBodyOn(body, scene, hooks);
    KeepInBounds(body, scene, hooks);
    AnimateWalk(body);
}

void StepPlayerOnTitle(MoveBody& body, MoveScene& scene, const MoveHooks& hooks) {
    if (scene.inPipe != 0) {
        RunPipeStep(PIPE_COUNT_FRAME, body, scene, hooks);
    } else if (scene.paused == 0 && scene.stageRunning == 1 && scene.clearState == MOVE_CLEAR_NONE &&
               scene.gameOverState == 0 && scene.caught == 0 && scene.fellIntoHazard == 0) {
        body.facing = 0;
        body.velX += DEMO_ACCELERATION;
    }
    RunPipeStep(PIPE_END_PHASES_ON_TITLE, body, scene, hooks);
    UpdateGravityRelief(body);
    // Whatever the flags: also in a pipe, under the clear banner and during
    // the return after a hazard.
    body.velY = body.velY + (DEMO_GRAVITY - body.gravityRelief);
    if (scene.fellIntoHazard != 1) {
        LimitVerticalSpeed(body, scene);
        LimitHorizontalSpeed(body, scene.slowed == 1 ? DEMO_SLOWED_TOP_SPEED : DEMO_TOP_SPEED);
    }
    MoveBodyOn(body, scene, hooks);
    KeepInBounds(body, scene, hooks);
    AnimateWalk(body);
}

MoveWindow WindowAround(const MoveBody& body, const MoveGrid& grid) {
    MoveWindow w;
    w.firstColumn = FirstCellOf(body.x, grid.maxColumns);
    w.firstRow = FirstCellOf(body.y, grid.maxRows);
    return w;
}

MoveWindow CollideWithTerrain(MoveBody& body, MoveWorld& world, const MoveGrid& grid, const MoveHooks& hooks) {
    body.pipeContactBits = 0;
    body.inWater = 0;
    body.onGround = 0;
    MoveWindow w = WindowAround(body, grid);
    int lastRow = LastRow(w, grid, REACH_ROWS);
    int lastColumn = LastColumn(w, grid, REACH_COLUMNS);
    for (int row = w.firstRow; row < lastRow; row++) {
        for (int column = w.firstColumn; column < lastColumn; column++) {
            int code = grid.Terrain(column, row);
            if (IsInertForPlayer(code) || IsStarBlock(code)) continue;
            CellPass cell{
                body, world, hooks, column, row, static_cast<float>(column * 32), static_cast<float>(row * 32)};
            cell.Run(code, grid.Marker(column, row));
        }
    }
    return w;
}

MoveMarkers ReadMarkers(MoveBody& b, const MoveGrid& grid, MoveWindow w) {
    MoveMarkers found;
    int lastRow = LastRow(w, grid, REACH_ROWS);
    int lastColumn = LastColumn(w, grid, REACH_COLUMNS);
    auto between = [](float low, float value, float high) { return low < value && value < high; };
    for (int row = w.firstRow; row < lastRow; row++) {
        for (int column = w.firstColumn; column < lastColumn; column++) {
            int marker = grid.Marker(column, row);
            if (marker == 0) continue;
            const float h = static_cast<float>(column * 32), l = static_cast<float>(row * 32);
            const bool acrossCell = between(h - 32, b.x, h + 32);
            if (IsEntranceMarker(marker)) {
                if (acrossCell && between(l - 64, b.y, l + 32)) found.pipeEntrance = PipeOfEntrance(marker);
            } else if (IsAreaMarker(marker)) {
                if (acrossCell && between(l - 56, b.y, l + 28)) found.areaBackground = AreaBackgroundOf(marker);
            } else if (IsDurationMarker(marker)) {
                // Counts from the next switch started; one landed on in this
                // call already took the old duration.
                if (acrossCell && between(l - 56, b.y, l + 28)) found.switchDuration = DurationFramesOf(marker);
            } else if (IsWindMarker(marker)) {
                if (acrossCell && between(l - 60, b.y, l + 28)) found.windZone = marker - MARK_WIND_OFF;
            } else if (marker == MARK_SPRING) {
                // Only a landing on an ordinary solid tile in this call sets
                // onGround, so the spring throws at once and from nothing else.
                if (between(h - 24, b.x, h + 24) && between(l - 36, b.y, l - 30) && b.onGround == 1 &&
                    static_cast<double>(b.velY) <= 0.0005) {
                    b.airborne = 1;
                    b.velY = -9.0f;
                    b.jumpLatch = 1;
                    found.sprung = true;
                    found.springColumn = column;
                    found.springRow = row;
                }
            }
        }
    }
    return found;
}

void SwimInWater(MoveBody& body) {
    body.velX *= WATER_SPEED_KEPT;
    body.airborne = 0;
}

void StepBlink(int& timer, int& direction) {
    if (direction == 0) timer += 1;
    else if (direction == 1) timer -= 1;
    if (timer == 255 && direction == 0) direction = 1;
    else if (timer == 0 && direction == 1) direction = 0;
}
