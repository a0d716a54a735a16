// The game's player step and tile collision against the map checker's use of
// the movement core, frame by frame, on random small maps with random
// controls, and the game's shell walker against the core's walker step that
// the checker follows: whatever the checker concludes about a map must be
// what the game does with it. A mismatch names the seed, the frame and the field; with
// MOVEMENT_SEED=n in the environment the test runs that seed alone.
//
// The runs end where the checker stops following the game on purpose (see
// tools/maps/moves.h): at a hazard, which starts the return the checker does
// not fly, and when the game enters a pipe. A bumped item block is emptied
// on the checker's map as well, as the reach search takes the item at once.
//
// The second test holds the game's stage loader and actors to the checker's
// view of the same map: where a placed star or a heart is taken, where a
// route follower goes and what it touches, where a boss wakes.
//
// The recorded trace digest pins the rules themselves: the game and the
// checker share one core, so a changed constant moves both alike and only
// the digest notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "core/bosses.h"
#include "core/map_format.h"
#include "core/movement.h"
#include "core/walker.h"
#include "maps/check.h"
#include "maps/moves.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "support/map_fixture.h"

namespace {

constexpr int SEEDS = 160;
constexpr int FRAMES = 420;

// Every value from the generator, never a std distribution: the maps and
// the controls of a seed must be the same on every standard library.
struct Dice {
    std::mt19937 rng;
    explicit Dice(uint32_t seed) : rng(seed) {}
    int Below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
};

// Terrain the core knows, grouped by what it does to the player, with a
// weight each: hazards end a run, so they are rare.
int RandomTerrain(Dice& dice) {
    struct Piece {
        int low, high, weight;
    };
    static const Piece pieces[] = {
        {24, 71, 14},  {119, 121, 3}, {131, 163, 5},  // ordinary solid
        {72, 79, 5},   {80, 91, 2},                   // pipe mouths, pipe bodies
        {102, 103, 5}, {2, 3, 5},                     // toggle blocks, toggled tiles
        {4, 7, 2},     {20, 23, 2},                   // hurt
        {13, 15, 1},   {17, 19, 1},                   // poison, magma
        {9, 11, 6},                                   // water
        {96, 101, 5},  {104, 105, 4},                 // conveyors, emptied block, one-way
        {112, 118, 6},                                // switch floors, count blocks, star switch
        {92, 95, 5},                                  // item blocks
        {122, 130, 6},                                // one-way, fading
        {0, 1, 3},     {164, 255, 3},                 // nothing to the player
        {106, 111, 5},                                // star blocks, visible and hidden
    };
    int total = 0;
    for (const Piece& p : pieces) total += p.weight;
    int pick = dice.Below(total);
    for (const Piece& p : pieces) {
        if (pick < p.weight) return dice.Between(p.low, p.high);
        pick -= p.weight;
    }
    return 0;
}

int RandomMarker(Dice& dice) {
    static const int markers[] = {MARK_PASSABLE, 33, 40, 63, 16, 6, 70, 71};
    return markers[dice.Below(sizeof markers / sizeof markers[0])];
}

// A small map: mostly air, a floor with gaps, platforms of any tile within a
// jump of the floor and of each other, springs and a few other markers, so
// that a random walk meets many kinds of cell from every side.
FmfMap RandomMap(Dice& dice) {
    FmfMap map;
    map.Resize(dice.Between(FMF_MIN_WIDTH, 34), dice.Between(FMF_MIN_HEIGHT, 20));
    const int floor = map.height - 1;
    for (int c = 0; c < map.width; c++) {
        if (!dice.Chance(12)) map.Set(LAYER_TERRAIN, c, floor, dice.Chance(70) ? 24 : RandomTerrain(dice));
    }
    int pieces = dice.Between(12, 40);
    for (int i = 0; i < pieces; i++) {
        int c = dice.Below(map.width), r = dice.Between(floor - 7, floor - 1);
        int length = dice.Between(1, 5);
        int code = RandomTerrain(dice);
        bool column = dice.Chance(30);
        for (int k = 0; k < length; k++) {
            int cc = column ? c : c + k, rr = column ? r + k : r;
            if (map.Inside(cc, rr)) map.Set(LAYER_TERRAIN, cc, rr, dice.Chance(25) ? RandomTerrain(dice) : code);
        }
    }
    int springs = dice.Between(0, 4);
    for (int i = 0; i < springs; i++) {
        int c = dice.Below(map.width);
        map.Set(LAYER_MARKERS, c, floor - 1, MARK_SPRING);
        map.Set(LAYER_TERRAIN, c, floor - 1, 0);
        map.Set(LAYER_TERRAIN, c, floor, 24);
    }
    int markers = dice.Between(0, 10);
    for (int i = 0; i < markers; i++)
        map.Set(LAYER_MARKERS, dice.Below(map.width), dice.Between(1, map.height - 1), RandomMarker(dice));
    return map;
}

struct Controls {
    std::vector<SimInput> frames;  // frames[f - 1] for frame f
};

// Runs of held directions and jump presses of random lengths.
Controls RandomControls(Dice& dice) {
    Controls controls;
    while (static_cast<int>(controls.frames.size()) < FRAMES) {
        SimInput input;
        input.dir = dice.Between(-1, 1);
        input.jump = dice.Chance(40);
        int length = dice.Between(1, 40);
        for (int k = 0; k < length; k++) controls.frames.push_back(input);
    }
    controls.frames.resize(FRAMES);
    return controls;
}

// The same controls as a script of held keys.
std::string ScriptOf(const Controls& controls) {
    std::string script;
    auto ranges = [&](const char* key, auto held) {
        int first = 0;
        for (int f = 1; f <= FRAMES + 1; f++) {
            bool on = f <= FRAMES && held(controls.frames[f - 1]);
            if (on && first == 0) first = f;
            if (!on && first != 0) {
                script += std::string("key ") + key + " " + std::to_string(first) + " " + std::to_string(f - 1) + "\n";
                first = 0;
            }
        }
    };
    ranges("left", [](const SimInput& in) { return in.dir < 0; });
    ranges("right", [](const SimInput& in) { return in.dir > 0; });
    ranges("z", [](const SimInput& in) { return in.jump; });
    return script;
}

struct Start {
    float x, y;
    SimWorld world;
};

Start RandomStart(Dice& dice, const FmfMap& map) {
    Start start;
    start.x = static_cast<float>(dice.Between(0, (map.width - 1) * 32));
    start.y = static_cast<float>(dice.Between((map.height - 9) * 32, (map.height - 3) * 32));
    start.world.toggle = dice.Below(2);
    start.world.hasJump = dice.Chance(25);
    start.world.hasAir = dice.Chance(25);
    start.world.blinkKnown = true;
    start.world.blinkTimer = dice.Below(256);
    return start;
}

void LoadIntoGame(const FmfMap& map, const Start& start, bool title) {
    for (int c = 0; c < map.width; c++)
        for (int r = 0; r < map.height; r++) {
            tileMap[c][r][LAYER_TERRAIN] = static_cast<uint8_t>(map.At(LAYER_TERRAIN, c, r));
            tileMap[c][r][LAYER_MARKERS] = static_cast<uint8_t>(map.At(LAYER_MARKERS, c, r));
        }
    mapWidth = map.width;
    mapHeight = map.height;
    titleMode = title ? 1 : 0;
    paused = 0;
    stageRunning = 1;
    clearState = CLEAR_NONE;
    gameOverState = GAME_OVER_NONE;
    warpState = WARP_NONE;
    inputDevice = INPUT_KEYBOARD;
    padState = 0;
    seEnabled = 0;
    difficulty = DIFFICULTY_NORMAL;
    lifePerDifficulty[DIFFICULTY_NORMAL] = 100;  // no game over stops the player
    stageGimmick = GIMMICK_NONE;
    cameraFollow = 1;
    scrollX = scrollY = 0.0f;
    windForce = 0.0f;
    playerX = start.x;
    playerY = start.y;
    playerVelX = playerVelY = 0.0f;
    walkDistance = gravityRelief = 0.0f;
    playerAirborne = playerFacing = playerAnimFrame = jumpLatch = 0;
    playerSlowed = playerCaught = fellIntoHazard = 0;
    playerInvincible = playerInvincibleTimer = 0;
    hasFirePower = 0;
    hasJumpItem = start.world.hasJump ? 1 : 0;
    hasAirItem = start.world.hasAir ? 1 : 0;
    playerInWater = playerOnGround = 0;
    pipeContactBits = pipeFrames = pipeWarpRequest = 0;
    // The star blocks as the stage loader lays them out, in reading order.
    starBlockCount = flyingStarCount = 0;
    placedStarCount = timedStarCount = heartCount = blueStarCount = itemCount = 0;
    for (int r = 0; r < map.height; r++)
        for (int c = 0; c < map.width; c++) {
            int code = map.At(LAYER_TERRAIN, c, r);
            if (!IsStarBlock(code)) continue;
            starBlockX[starBlockCount] = c * TILE_SIZE;
            starBlockY[starBlockCount] = r * TILE_SIZE;
            starBlockState[starBlockCount] = IsHiddenStarBlock(code) ? 3 : 1;
            starBlockBurst[starBlockCount] = StarBlockBurst(code);
            starBlockCount++;
        }
    toggleSwitch = start.world.toggle;
    switchAActive = switchBActive = switchCActive = 0;
    starSwitchState = 0;
    blinkTimer = start.world.blinkTimer;
    itemCount = 0;
    airGauge = 256;
    airTick = 0;
}

struct Fnv {
    uint64_t hash = 1469598103934665603ull;
    void Add(uint32_t v) {
        for (int i = 0; i < 4; i++) {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    void Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Add(bits);
    }
};

// Compares one frame; returns the first field that differs, or null.
const char* FirstDifference(const MoveBody& b) {
    if (b.x != playerX) return "x";
    if (b.y != playerY) return "y";
    if (b.velX != playerVelX) return "velX";
    if (b.velY != playerVelY) return "velY";
    if (b.airborne != playerAirborne) return "airborne";
    if (b.jumpLatch != jumpLatch) return "jumpLatch";
    if (b.inWater != playerInWater) return "inWater";
    if (b.onGround != playerOnGround) return "onGround";
    if (b.facing != playerFacing) return "facing";
    if (b.animFrame != playerAnimFrame) return "animFrame";
    if (b.walkDistance != walkDistance) return "walkDistance";
    return nullptr;
}

struct RunResult {
    std::string mismatch;  // empty when the two agree
    int frames = 0;        // frames compared
};

// One seed on one path: the game's own routines on its globals, the
// checker's calls on its own body and map.
RunResult RunSeed(uint32_t seed, bool title, Fnv& digest) {
    Dice dice(seed * 2 + (title ? 1 : 0));
    FmfMap map = RandomMap(dice);
    Controls controls = RandomControls(dice);
    Start start = RandomStart(dice, map);
    // The demo start clears the air item; the jump item it keeps means
    // nothing to the autopilot.
    if (title) start.world.hasAir = false;
    RunResult result;
    std::string error;
    if (!platform::test::BeginHeadless(title ? "" : ScriptOf(controls), &error)) {
        result.mismatch = "script refused: " + error;
        return result;
    }
    LoadIntoGame(map, start, title);

    MoveBody body;
    body.x = start.x;
    body.y = start.y;
    SimWorld world = start.world;
    // The reach search skips the collision where no cell can touch the
    // player; half the seeds take that path.
    std::vector<uint8_t> active = ActiveCells(map);
    const std::vector<uint8_t>* activeCells = seed % 2 == 0 ? &active : nullptr;
    for (int frame = 1; frame <= FRAMES; frame++) {
        UpdatePlayer();
        UpdatePickupsAndFireballs();
        bool gameInPipe = warpState != WARP_NONE;
        if (!gameInPipe && fellIntoHazard == 0) CollidePlayerWithTiles();
        ScreenFlip();

        SimEvents events;
        if (title) StepDemoPlayer(body, map, events);
        else StepPlayer(body, controls.frames[frame - 1], world, map, events);
        if (gameInPipe) break;  // pipes are the checker's rules, not its simulation
        CollidePlayer(body, world, map, SIM_GIMMICK_NONE, events, activeCells);
        if (events.itemBumped != 0) {
            map.Set(LAYER_TERRAIN, events.bumpColumn, events.bumpRow, TILE_EMPTIED_ITEM_BLOCK);
            active = ActiveCells(map);
        }
        // A bumped hidden star block shows from then on; the checker's map
        // keeps it hidden, so the run goes on with a visible one.
        if (events.starBlockBumped && IsHiddenStarBlock(map.At(LAYER_TERRAIN, events.bumpColumn, events.bumpRow)))
            map.Set(LAYER_TERRAIN, events.bumpColumn, events.bumpRow, 106);

        result.frames = frame;
        if (const char* field = FirstDifference(body)) {
            result.mismatch = std::string(title ? "title demo" : "play") + ", seed " + std::to_string(seed) +
                              ", frame " + std::to_string(frame) + ": " + field + " differs (game x " +
                              std::to_string(playerX) + " y " + std::to_string(playerY) + ", checker x " +
                              std::to_string(body.x) + " y " + std::to_string(body.y) + ")";
            return result;
        }
        digest.Add(playerX);
        digest.Add(playerY);
        digest.Add(playerVelX);
        digest.Add(playerVelY);
        digest.Add(static_cast<uint32_t>(playerAirborne | jumpLatch << 4 | playerInWater << 8 | playerOnGround << 12));
        if (events.hazard) break;  // the game now flies him back; the checker drops the move
    }
    return result;
}

// The digest of every compared frame of seeds 0 .. SEEDS - 1 on both paths.
// It changes only when the movement rules do: then check that the change is
// meant and record the value printed.
constexpr uint64_t RECORDED_DIGEST = 0x47cf3d85cdb5e12full;

TEST(MovementCore, TheGameAndTheCheckerMoveAlikeOnRandomMaps) {
    const char* only = std::getenv("MOVEMENT_SEED");
    int first = only ? std::atoi(only) : 0;
    int last = only ? first : SEEDS - 1;
    Fnv digest;
    long compared = 0;
    int mismatches = 0;
    for (int seed = first; seed <= last; seed++) {
        for (bool title : {false, true}) {
            RunResult run = RunSeed(static_cast<uint32_t>(seed), title, digest);
            compared += run.frames;
            if (!run.mismatch.empty() && ++mismatches <= 5) ADD_FAILURE() << run.mismatch;
        }
    }
    EXPECT_EQ(mismatches, 0) << "rerun one seed with MOVEMENT_SEED=n";
    // Most runs go the whole way: the maps are not so deadly that nothing is compared.
    EXPECT_GT(compared, static_cast<long>(last - first + 1) * FRAMES / 2);
    if (!only) {
        EXPECT_EQ(digest.hash, RECORDED_DIGEST)
            << std::hex << "the movement rules changed: the traces now digest to 0x" << digest.hash;
    }
}

// ---- Placement: the loader and the actors against the checker ---------------

// A one-screen arena with ground, a start, stars, hearts, two route
// followers on a field of route markers and one boss.
FmfMap RandomPlacementMap(Dice& dice, int boss) {
    FmfMap map;
    map.Resize(20, 15);
    for (int c = 0; c < 20; c++) map.Set(LAYER_TERRAIN, c, 14, 24);
    map.Set(LAYER_OBJECTS, 0, 13, OBJ_START);
    auto freeCell = [&](int firstRow, int lastRow) {
        for (;;) {
            int c = dice.Between(1, 19), r = dice.Between(firstRow, lastRow);
            if (map.At(LAYER_OBJECTS, c, r) == 0) return std::pair<int, int>(c, r);
        }
    };
    for (int i = 0; i < 3; i++) {
        auto [c, r] = freeCell(0, 13);
        map.Set(LAYER_OBJECTS, c, r, OBJ_STAR);
    }
    for (int i = 0; i < 3; i++) {
        auto [c, r] = freeCell(0, 13);
        map.Set(LAYER_OBJECTS, c, r, OBJ_HEART);
    }
    for (int i = 0; i < 2; i++) {
        auto [c, r] = freeCell(2, 11);
        map.Set(LAYER_OBJECTS, c, r, OBJ_FOLLOWER);
    }
    static const int routeMarkers[] = {MARK_LEFT, MARK_RIGHT, MARK_UP, MARK_DOWN, 64, 65, 66, MARK_ROUTE_STOP};
    for (int i = 0; i < 24; i++) map.Set(LAYER_MARKERS, dice.Below(20), dice.Below(14), routeMarkers[dice.Below(8)]);
    auto [c, r] = freeCell(0, boss == OBJ_BOAR ? 12 : 10);
    map.Set(LAYER_OBJECTS, c, r, boss);
    return map;
}

std::vector<std::pair<int, int>> CellsOf(const FmfMap& map, int object) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < map.height; r++)
        for (int c = 0; c < map.width; c++)
            if (map.At(LAYER_OBJECTS, c, r) == object) cells.push_back({c, r});
    return cells;
}

void LoadPlacementStage() {
    difficulty = DIFFICULTY_NORMAL;
    LoadStage(1);
    scrollX = scrollY = 0.0f;
    cameraFollow = 1;
    paused = 0;
    stageRunning = 1;
    clearState = CLEAR_NONE;
    gameOverState = GAME_OVER_NONE;
    playerInvincible = playerInvincibleTimer = 0;
    barrierActive = 0;
    lifePerDifficulty[DIFFICULTY_NORMAL] = 100;
}

// A point near (x, y): whole pixels, so the strict bounds are met exactly.
MoveBody ProbeNear(Dice& dice, float x, float y, int reachX, int reachY) {
    MoveBody body;
    body.x = x + static_cast<float>(dice.Between(-reachX, reachX));
    body.y = y + static_cast<float>(dice.Between(-reachY, reachY));
    return body;
}

int BossState(int boss) {
    const int states[4] = {boss1State, boss2State, boss3State, boss4State};
    return states[boss - OBJ_MOLE];
}

TEST(MovementCore, TheGameAndTheCheckerPlaceAndTouchPickupsFollowersAndBossesAlike) {
    seEnabled = 0;
    bgmEnabled = 0;
    inputDevice = INPUT_KEYBOARD;
    int mismatches = 0;
    auto mismatch = [&](const std::string& text) {
        if (++mismatches <= 5) ADD_FAILURE() << text;
    };
    for (int seed = 0; seed < 16; seed++) {
        Dice dice(1000u + static_cast<uint32_t>(seed));
        const int boss = OBJ_MOLE + seed % 4;
        FmfMap map = RandomPlacementMap(dice, boss);
        std::vector<uint8_t> bytes = EncodeFmf(map);
        UseFixtureArchive("placement-differential", {{"map/map211.fmf", bytes}});
        const std::string at = "seed " + std::to_string(seed);

        // Stars and hearts, in the loader's reading order.
        LoadPlacementStage();
        auto stars = CellsOf(map, OBJ_STAR), hearts = CellsOf(map, OBJ_HEART);
        ASSERT_EQ(placedStarCount, static_cast<int>(stars.size())) << at;
        ASSERT_EQ(heartCount, static_cast<int>(hearts.size())) << at;
        for (int probe = 0; probe < 400; probe++) {
            bool onStar = probe % 2 == 0;
            size_t i = static_cast<size_t>(dice.Below(3));
            auto [c, r] = onStar ? stars[i] : hearts[i];
            MoveBody body = ProbeNear(dice, 32.0f * c, 32.0f * r - 32.0f, 44, 72);
            for (int k = 0; k < placedStarCount; k++) placedStarActive[k] = 1;
            for (int k = 0; k < heartCount; k++) heartActive[k] = 1;
            playerX = body.x;
            playerY = body.y;
            UpdatePickupsAndFireballs();
            for (size_t k = 0; k < 3; k++) {
                bool gameTook = onStar ? placedStarActive[k] == 0 : heartActive[k] == 0;
                auto [kc, kr] = onStar ? stars[k] : hearts[k];
                bool checkerTakes = onStar ? TouchesPlacedStar(body, kc, kr) : TouchesHeart(body, kc, kr);
                if (gameTook != checkerTakes)
                    mismatch(at + (onStar ? ": star " : ": heart ") + std::to_string(k) + " at player (" +
                             std::to_string(body.x) + ", " + std::to_string(body.y) + "): game " +
                             (gameTook ? "takes" : "leaves") + " it");
            }
        }

        // The route followers, frame by frame, and what touches the player.
        LoadPlacementStage();
        auto followerCells = CellsOf(map, OBJ_FOLLOWER);
        ASSERT_EQ(enemy1Count, static_cast<int>(followerCells.size())) << at;
        std::vector<DemoFollower> followers;
        for (auto [c, r] : followerCells) followers.push_back(DemoFollower{OBJ_FOLLOWER, 32 * c, 32 * r});
        for (int frame = 1; frame <= 300; frame++) {
            const DemoFollower& near = followers[static_cast<size_t>(frame % 2)];
            MoveBody body = ProbeNear(dice, static_cast<float>(near.x), static_cast<float>(near.y), 40, 72);
            playerX = body.x;
            playerY = body.y;
            playerInvincible = playerInvincibleTimer = 0;
            UpdateHarmlessFollowers();
            bool checkerTouched = false;
            for (size_t k = 0; k < followers.size(); k++) {
                StepDemoFollower(followers[k], map);
                checkerTouched = checkerTouched || TouchesFollower(body, followers[k]);
                if (enemy1X[k] != followers[k].x || enemy1Y[k] != followers[k].y)
                    mismatch(at + ", frame " + std::to_string(frame) + ": follower " + std::to_string(k) + " at (" +
                             std::to_string(enemy1X[k]) + ", " + std::to_string(enemy1Y[k]) + ") in the game, (" +
                             std::to_string(followers[k].x) + ", " + std::to_string(followers[k].y) +
                             ") in the checker");
            }
            if ((playerInvincible == 1) != checkerTouched)
                mismatch(at + ", frame " + std::to_string(frame) + ": the game " +
                         (playerInvincible == 1 ? "hurts" : "spares") + " the player at (" + std::to_string(body.x) +
                         ", " + std::to_string(body.y) + ")");
        }

        // The boss's wake box: a fresh sleeping boss for every probe.
        auto [bc, br] = CellsOf(map, boss)[0];
        const BoxAround wake = BossWakeTarget(boss, bc, br);
        const float midX = (wake.left + wake.right) / 2, midY = (wake.top + wake.bottom) / 2;
        const int reachX = static_cast<int>(wake.right - midX) + 24, reachY = static_cast<int>(wake.bottom - midY) + 24;
        for (int probe = 0; probe < 40; probe++) {
            LoadPlacementStage();
            playerX = playerY = -5000.0f;
            // The boar drops onto its floor before anyone comes near.
            for (int call = 0; call < 400 && boss == OBJ_BOAR && boss3Y != BOAR_FLOOR; call++) UpdateBosses();
            MoveBody body;
            // Every other probe on the box's edge.
            if (probe % 2 == 0) {
                body = ProbeNear(dice, midX, midY, reachX, reachY);
            } else {
                body.x = dice.Chance(50) ? wake.left + static_cast<float>(dice.Between(-1, 1))
                                         : wake.right + static_cast<float>(dice.Between(-1, 1));
                body.y = midY + static_cast<float>(dice.Between(-reachY, reachY));
            }
            playerX = body.x;
            playerY = body.y;
            UpdateBosses();
            bool gameWoke = BossState(boss) != -1;
            bool checkerWakes = wake.left < body.x && body.x < wake.right && wake.top < body.y && body.y < wake.bottom;
            if (gameWoke != checkerWakes)
                mismatch(at + ": boss " + std::to_string(boss) + " with the player at (" + std::to_string(body.x) +
                         ", " + std::to_string(body.y) + "): the game " + (gameWoke ? "wakes" : "sleeps"));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- The shell walker --------------------------------------------------------

constexpr int WALKER_SEEDS = 200;
constexpr int WALKER_FRAMES = 600;
constexpr uint64_t RECORDED_WALKER_DIGEST = 0x38c535916fa37654ull;

// One walker, resting or sliding shell anywhere on a random map, the player
// far away: the game's kind-3 step against the core's terrain step alone,
// until the game breaks a shell that has hit its twelfth wall.
std::string RunWalkerSeed(uint32_t seed, Fnv& digest, int& compared) {
    Dice dice(seed + 100000);
    FmfMap map = RandomMap(dice);
    Start start = RandomStart(dice, map);
    std::string error;
    if (!platform::test::BeginHeadless("", &error)) return "script refused: " + error;
    LoadIntoGame(map, start, false);
    playerX = -100000.0f;  // no stomp, kick, push or touch
    WalkerBody body;
    body.x = dice.Between(-16, map.width * 32);
    body.y = dice.Between(0, (map.height - 1) * 32);
    static const int states[] = {WALKER_WALKING, WALKER_WALKING, WALKER_AT_REST, WALKER_SLIDING};
    body.state = states[dice.Below(4)];
    int speed = body.state == WALKER_SLIDING   ? WALKER_SLIDE_SPEED
                : body.state == WALKER_WALKING ? WALKER_WALK_SPEED
                                               : 0;
    body.velX = dice.Chance(50) ? speed : -speed;
    enemy3Count = 1;
    enemy3X[0] = body.x;
    enemy3Y[0] = body.y;
    enemy3VelX[0] = body.velX;
    enemy3State[0] = body.state;
    enemy3Alive[0] = 1;
    enemy3HitCount[0] = 0;
    MoveGrid grid = GridOf(map);
    for (int frame = 1; frame <= WALKER_FRAMES; frame++) {
        UpdateShellWalkers();
        ScreenFlip();
        StepWalkerTerrain(body, grid);
        if (enemy3State[0] == WALKER_BREAKING) break;
        compared++;
        if (body.x != enemy3X[0] || body.y != enemy3Y[0] || body.velX != enemy3VelX[0] ||
            body.hitCount != enemy3HitCount[0])
            return "walker, seed " + std::to_string(seed) + ", frame " + std::to_string(frame) + ": game x " +
                   std::to_string(enemy3X[0]) + " y " + std::to_string(enemy3Y[0]) + " velX " +
                   std::to_string(enemy3VelX[0]) + " hits " + std::to_string(enemy3HitCount[0]) + ", core x " +
                   std::to_string(body.x) + " y " + std::to_string(body.y) + " velX " + std::to_string(body.velX) +
                   " hits " + std::to_string(body.hitCount);
        digest.Add(static_cast<uint32_t>(body.x));
        digest.Add(static_cast<uint32_t>(body.y));
        digest.Add(static_cast<uint32_t>((body.velX + 8) | body.hitCount << 8));
    }
    enemy3Count = 0;
    return "";
}

TEST(WalkerCore, TheGameAndTheCheckerWalkAlikeOnRandomMaps) {
    Fnv digest;
    int compared = 0, mismatches = 0;
    for (int seed = 0; seed < WALKER_SEEDS; seed++) {
        std::string mismatch = RunWalkerSeed(static_cast<uint32_t>(seed), digest, compared);
        if (!mismatch.empty() && ++mismatches <= 5) ADD_FAILURE() << mismatch;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, WALKER_SEEDS * WALKER_FRAMES / 2);
    EXPECT_EQ(digest.hash, RECORDED_WALKER_DIGEST)
        << std::hex << "the walker's terrain rules changed: the traces now digest to 0x" << digest.hash;
}

}  // namespace
