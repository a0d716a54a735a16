// The checker's use of the player's movement core: the core's step and
// terrain collision with hooks that record what happened, the checker's
// state of the stage, and the few pieces the core does not hold yet.
//
// What the checker deliberately leaves out of the game's frame (a map that
// passes here plays the same way in the game except through these):
// - pipes: entering, travelling and warping are judged by the pipe rules of
//   check.cpp and the reach search's pipe edges, not simulated frame by frame;
// - the wind (stage 3-1): windForce stays 0, so a gust never helps a jump;
// - the return after a hazard, hurt tiles and the damage rule: a simulated
//   move that touches a hazard or a hurt tile is dropped;
// - the air gauge and the breath: only water's drag and carry are kept;
// - the controller: every move is made on the keyboard (the pad only brakes
//   harder);
// - enemies, fireballs, bosses and moving lifts: lifts are ridden only where
//   they wait at their spawn (RidePlatforms), followers are walked by the
//   demo check alone, shell walkers each on its own by the walker check
//   (walkers.cpp), never against the player;
// - pickups: stars and hearts are only looked for by the demo check, items
//   are taken at once from their block;
// - the invincibility blink, the drawing and the sounds;
// - star blocks are the pickups' collision in the game: the checker runs
//   their rules (core/pickups.h) before its terrain pass, on a map that does
//   not change, so a bumped hidden block stays hidden;
// - the blink timer is known only on the demo walk; elsewhere the fading
//   tiles count as carrying (blink timer 128 carries both kinds).
#pragma once

#include <vector>

#include "core/map_format.h"
#include "core/movement.h"
#include "core/stage_table.h"

// The stage table's gimmicks.
enum SimGimmick { SIM_GIMMICK_NONE = GIMMICK_NONE, SIM_GIMMICK_WIND = GIMMICK_WIND, SIM_GIMMICK_SPACE = GIMMICK_SPACE };

// The parts of the stage that the player changes as he goes.
struct SimWorld {
    int toggle = 0;
    bool switchRunning[3] = {false, false, false};
    bool starSwitchUsed = false;
    bool hasFire = false;  // breakable blocks may be shot away
    bool hasJump = false;
    bool hasAir = false;
    bool durationSet = false;
    int blinkTimer = 0;       // only for the demo walk
    bool blinkKnown = false;  // false: fading blocks always carry the player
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

// The core's view of a map.
MoveGrid GridOf(const FmfMap& map);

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

// One frame of the play branch on the keyboard in a running frame (walking,
// friction, jump, gravity, limits, move, map bounds), before the collision.
void StepPlayer(MoveBody& body, const SimInput& input, const SimWorld& world, const FmfMap& map, SimEvents& events);
// One frame of the title demo's autopilot.
void StepDemoPlayer(MoveBody& body, const FmfMap& map, SimEvents& events);
// Waiting lifts: the ride test.
void RidePlatforms(MoveBody& body, const std::vector<SimPlatform>& platforms, SimEvents& events);
// The terrain pass, the marker pass (springs, duration markers) and the
// water effect of the tile collision.
// active: ActiveCells(map), or null to test every cell.
void CollidePlayer(MoveBody& body, SimWorld& world, const FmfMap& map, SimGimmick gimmick, SimEvents& events,
                   const std::vector<uint8_t>* active = nullptr);
// The pipe exit that an entrance marker near (x, y) leads to, as the game's
// marker pass finds it: the index 0..7, or -1 when no entrance marker
// overlaps the player there.
int EntranceIndexAt(const FmfMap& map, float x, float y);
