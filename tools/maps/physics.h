// The player's movement and terrain collision on a map grid, frame by frame,
// as the game runs them: the map tools walk the demo autopilot and try jumps
// with it.
#pragma once

#include <vector>

#include "maps/fmf.h"

enum SimGimmick { SIM_GIMMICK_NONE, SIM_GIMMICK_WIND, SIM_GIMMICK_SPACE };

// The parts of the stage that the player changes as he goes.
struct SimWorld {
    int toggle = 0;
    bool switchRunning[3] = {false, false, false};
    bool starSwitchUsed = false;
    bool hasFire = false;  // breakable blocks may be shot away
    bool hasJump = false;
    bool hasAir = false;
    bool durationSet = false;
    int blinkTimer = 0;     // only for the demo walk
    bool blinkKnown = false;  // false: fading blocks always carry the player
};

struct SimBody {
    float x = 0, y = 0, vx = 0, vy = 0;
    int airborne = 0, jumpLatch = 0, onGround = 0, inWater = 0;
};

// A platform that carries the player when he falls onto it (a waiting lift).
struct SimPlatform {
    float x = 0, y = 0;
    int reach = 88;
    int id = 0;
};

struct SimEvents {
    bool landed = false;
    int landColumn = 0, landRow = 0, landCode = 0;
    bool onBottom = false;  // carried by the bottom edge of the map
    bool headBump = false;
    int headColumn = 0, headRow = 0, headCode = 0;
    bool sidePush = false;
    int sideColumn = 0, sideRow = 0;
    bool hazard = false;  // poison or magma
    bool hurt = false;    // spikes
    int harmColumn = 0, harmRow = 0;
    bool spring = false;
    int springColumn = 0, springRow = 0;
    bool toggled = false;
    int switchStarted = -1;  // 0..2, or 3 for the star switch
    int itemBumped = 0;      // 92..95
    bool starBlockBumped = false;
    bool durationTouched = false;
    int platformRidden = -1;
    int bumpColumn = 0, bumpRow = 0;
};

struct SimInput {
    int dir = 0;  // -1 left, +1 right
    bool jump = false;
};

// Which cells can touch the player at all (terrain other than empty and
// decoration, springs, duration markers): most frames of a jump meet none,
// and the collision then has nothing to do.
enum ActiveBits { ACTIVE_TERRAIN = 1, ACTIVE_STAR_BLOCK = 2, ACTIVE_MARKER = 4 };
std::vector<uint8_t> ActiveCells(const FmfMap& map);

// Whether the player passes through the cell: never solid, not a spike, in
// the given world state.
bool PlayerPassable(const FmfMap& map, const SimWorld& world, int column, int row);
// Whether the player can stand on top of the cell.
bool PlayerLandable(const FmfMap& map, const SimWorld& world, int column, int row);

// One frame of the play branch's movement (walking, friction, jump, gravity,
// limits, move, map bounds), before the collision.
void StepPlayer(SimBody& body, const SimInput& input, const SimWorld& world, const FmfMap& map,
                SimEvents& events);
// One frame of the title demo's autopilot.
void StepDemoPlayer(SimBody& body, const FmfMap& map, SimEvents& events);
// Waiting lifts: the ride test.
void RidePlatforms(SimBody& body, const std::vector<SimPlatform>& platforms, SimEvents& events);
// The terrain pass, the marker pass (springs, duration markers) and the
// water effect of the tile collision.
// active: ActiveCells(map), or null to test every cell.
void CollidePlayer(SimBody& body, SimWorld& world, const FmfMap& map, SimGimmick gimmick, SimEvents& events,
                   const std::vector<uint8_t>* active = nullptr);
