// The player's movement and terrain collision, the one copy that the game and
// the map checker both run: the constants, the gravity variants, the speed
// limits, the test windows and the order of the tile tests live here and
// nowhere else.
//
// The rules work on a body (the player as they see him), one input record per
// frame and a read-only view of the stage grid. What only the game does (a
// sound, a tile that changes, a switch timer, the damage rule, the pipe
// phases) goes through hooks: the game's hooks act on its globals, the
// checker's record what happened. A hook left null does nothing.
#pragma once

#include <cstdint>

// The player as the rules see him.
struct MoveBody {
    float x = 0.0f, y = 0.0f;  // top-left of the 32 x 64 box, world pixels
    float velX = 0.0f, velY = 0.0f;
    float windForce = 0.0f;  // the wind's push; a wall the player is pushed out of stops it
    float walkDistance = 0.0f;
    float gravityRelief = 0.0f;  // |velX| up to 0.025, taken off every gravity increment
    int airborne = 0;            // 0: standing, a jump may start
    int facing = 0;              // 0 right, 1 left
    int animFrame = 0;           // walk frame 0..7
    int jumpLatch = 0;           // any non-zero value blocks a jump
    // Written by every collision call, about that call only.
    int onGround = 0;  // landed on an ordinary solid tile: a spring throws only from there
    int inWater = 0;
    int pipeContactBits = 0;  // the sum of the pipe-mouth contacts
};

// One frame of the controls, as data: the keys held or the pad bits set.
struct MoveInput {
    bool left = false, right = false;
    // 0 released; while held, the value the jump latch keeps: 1 for the key,
    // the button's bit for the controller.
    int jump = 0;
    // The controller brakes once per released direction, the keyboard once
    // unless both directions are held.
    bool controller = false;
};

// The game's numbering of the two scene values the rules compare.
constexpr int MOVE_CLEAR_NONE = 0;
constexpr int MOVE_CLEAR_DESCENDING = 1;

// What the rules read and do not move: the scene flags, the player's states
// and items, the bounds. Each test reads them when it runs, so a hook that
// changes them (entering a pipe) is seen by the tests after it.
struct MoveScene {
    int paused = 0;
    int stageRunning = 1;
    int clearState = MOVE_CLEAR_NONE;  // 0 none, 1 the banner descending, 2 held
    int gameOverState = 0;             // 0: no game over
    int inPipe = 0;                    // a pipe phase runs
    int caught = 0;
    int slowed = 0;
    int fellIntoHazard = 0;  // 1 while the return after a hazard runs
    int hasJumpItem = 0, hasAirItem = 0;
    int cameraFollow = 1;  // 0: a boss arena with the camera fixed
    float scrollX = 0.0f;
    int mapWidth = 0, mapHeight = 0;
};

// The stage state the collision reads and changes.
struct MoveWorld {
    int toggleSwitch = 0;
    int switchActive[3] = {0, 0, 0};  // countdown switches A, B, C running
    int starSwitchState = 0;          // 0 idle, 1 running, 2 spent
    int blinkTimer = 0;               // the fading tiles carry by it
};

// A read-only view of a stage grid: cell (column, row) of a layer is at
// layer[column * columnStride + row * rowStride].
struct MoveGrid {
    const uint8_t* terrain = nullptr;
    const uint8_t* markers = nullptr;
    int columnStride = 0, rowStride = 0;
    int width = 0, height = 0;        // the map, in cells
    int maxColumns = 0, maxRows = 0;  // the grid that holds it
    int Terrain(int column, int row) const { return terrain[column * columnStride + row * rowStride]; }
    int Marker(int column, int row) const { return markers[column * columnStride + row * rowStride]; }
};

// The pipe steps the game runs inside the player step; the rules know only
// whether a pipe phase runs.
enum PipeStep {
    PIPE_COUNT_FRAME,          // a frame that begins in a pipe is counted
    PIPE_ENTER,                // the entry keys at a mouth (only while the controls answer)
    PIPE_END_PHASES,           // the warp request, the end of leaving
    PIPE_END_PHASES_ON_TITLE,  // the same on the title, where the demo warps by itself
    PIPE_TRAVEL,               // 2 pixels through the pipe instead of every other move
};

struct MoveHooks {
    void* context = nullptr;
    // The player step.
    void (*jumped)(void* context) = nullptr;
    void (*pipe)(void* context, PipeStep step, MoveBody& body, MoveScene& scene) = nullptr;
    void (*carriedByBottom)(void* context) = nullptr;  // the map's bottom edge stopped the fall
    // The terrain pass. column and row name the cell.
    void (*landed)(void* context, int column, int row, int code, bool recordsReturnPoint) = nullptr;
    void (*headBumped)(void* context, int column, int row, int code) = nullptr;
    void (*pushedAside)(void* context, int column, int row) = nullptr;
    void (*toggled)(void* context) = nullptr;                   // toggleSwitch has flipped
    void (*switchStarted)(void* context, int which) = nullptr;  // 0..2 A, B, C; 3 the star switch
    // Called before the rules read the cell again: the game empties the block.
    void (*itemBlockBumped)(void* context, int column, int row, int code) = nullptr;
    void (*hurt)(void* context, int column, int row) = nullptr;              // once per hurt contact
    void (*hazard)(void* context, int column, int row, int code) = nullptr;  // once per poison or magma contact
};

// The player step of a play frame, steps 1 to 12: pipe count, walking, pipe
// entry and phases, friction, relief, jump, gravity, limits, move, bounds and
// the walk animation.
void StepPlayerInPlay(MoveBody& body, const MoveInput& input, MoveScene& scene, const MoveHooks& hooks);
// The same steps of the title demo: the autopilot walks right as if the key
// were held, with its own acceleration, top speed and gravity.
void StepPlayerOnTitle(MoveBody& body, MoveScene& scene, const MoveHooks& hooks);

// The cells a collision call looks at: the player's cell and the window
// right and down from it.
struct MoveWindow {
    int firstColumn = 0, firstRow = 0;
};
MoveWindow WindowAround(const MoveBody& body, const MoveGrid& grid);

// The terrain pass: resets the per-call results, then every cell of the
// window through the blocks of its code, in the game's order.
MoveWindow CollideWithTerrain(MoveBody& body, MoveWorld& world, const MoveGrid& grid, const MoveHooks& hooks);

// What the marker pass found, the later cell of the window winning; -1 where
// no such marker was overlapped.
struct MoveMarkers {
    int pipeEntrance = -1;  // 0..7
    int areaBackground = -1;
    int switchDuration = -1;  // frames
    int windZone = -1;        // 0 or 1
    bool sprung = false;
    int springColumn = -1, springRow = -1;
};
// The marker pass over the window of the terrain pass; a spring throws the
// body at once.
MoveMarkers ReadMarkers(MoveBody& body, const MoveGrid& grid, MoveWindow window);

// Water on an ordinary stage, while the stage runs: it slows the player and
// carries him, so a jump can start from it.
void SwimInWater(MoveBody& body);

// ---- Around the player -----------------------------------------------------

// The blink timer the fading tiles follow: up from 0 to 255 and down again,
// one step a frame.
void StepBlink(int& timer, int& direction);

// The goal flag's box around the player's top-left, relative to the flag
// picture's top-left; the flag stands GOAL_FLAG_RISE pixels above its
// object's cell.
constexpr int GOAL_BOX_LEFT = -32, GOAL_BOX_RIGHT = 160, GOAL_BOX_TOP = -64, GOAL_BOX_BOTTOM = 320;
constexpr int GOAL_FLAG_RISE = 288;
inline bool InGoalBox(float x, float y, int goalX, int goalY) {
    return goalX + GOAL_BOX_LEFT < x && x < goalX + GOAL_BOX_RIGHT && goalY + GOAL_BOX_TOP < y &&
           y < goalY + GOAL_BOX_BOTTOM;
}
