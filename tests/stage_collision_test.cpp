// The terrain collision, the tile meanings, the markers and the air gauge, on
// small fixture maps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/frame_timing.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/collision.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "support/shell_globals.h"

namespace {

// The tile under test sits at column 10, row 10.
constexpr int C = 10, R = 10;
// Left and top edge of the tile under test, both 320. Positions in the tests are written as
// offsets from them: a player standing on the tile is at L - 64, one beside it at H - 32 or H +
// 32.
constexpr float H = C * 32.0f, L = R * 32.0f;

// Counts the plays of one sound since the log was last cleared. The text has to match the logged
// line exactly, play mode included.
int TimesPlayed(const std::string& sound) { return SoundLogCount("play data/sound/" + sound + ".mp3 back"); }

class Collision : public testing::Test {
protected:
    static void SetUpTestSuite() { LoadLoggedSounds("stage_collision_test"); }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }

    void SetUp() override {
        ResetShellGlobals();
        playerAirborne = 1;
        seEnabled = 1;
        for (int8_t& life : lifePerDifficulty) life = 5;
        lastLandX = lastLandY = -1.0f;
        pipeDestX = pipeDestY = -1.0f;
        ClearSoundLog();
    }

    // Layer 0 of a cell holds the tile code and layer 2 the marker. The two are independent, so
    // one cell can carry both.
    static void Put(int column, int row, int code) { tileMap[column][row][0] = static_cast<uint8_t>(code); }
    static void Mark(int column, int row, int marker) { tileMap[column][row][2] = static_cast<uint8_t>(marker); }
    // Places the player and runs one collision call.
    static void Collide(float x, float y, float velY) {
        // Only position and vertical speed are set. Horizontal speed, wind and all other state
        // carry over from earlier calls, so a test sets those before calling this.
        playerX = x;
        playerY = y;
        playerVelY = velY;
        CollidePlayerWithTiles();
    }
    static int Life() { return lifePerDifficulty[difficulty]; }
};

// ---- The standard tests on solid tiles -------------------------------------

TEST_F(Collision, LandingWindowsByTile) {
    struct Case {
        int code, marker, toggle;
        float dx, dy, velY;
        bool lands, onGround, recordsPoint;
    } cases[] = {
        {24, 0, 0, 0, -60, 2, true, true, true},  // ordinary solid
        {24, 0, 0, 25.9f, -60, 2, true, true, true},
        {24, 0, 0, 26, -60, 2, false, false, false},  // half-width 26
        {24, 0, 0, -26, -60, 2, false, false, false},
        {131, 0, 0, 0, -60, 2, true, true, true},    // the breakable block stands like rock
        {24, 0, 0, 0, -68, 2, false, false, false},  // the vertical window is strict
        {24, 0, 0, 0, -56, 2, false, false, false},
        {24, 0, 0, 0, -67.9f, 2, true, true, true},
        {24, 0, 0, 0, -60, 0, false, false, false},  // only while falling
        {24, 5, 0, 0, -60, 2, false, false, false},  // marker 5 makes it passable
        {72, 5, 0, 26, -60, 2, true, false, true},   // pipe: half-width 28, marker ignored
        {72, 0, 0, 28, -60, 2, false, false, false},
        {102, 0, 0, 26, -60, 2, true, false, false},  // toggle block: no landing point
        {2, 5, 0, 26, -60, 2, true, false, true},
        {2, 0, 1, 0, -60, 2, false, false, false},  // tile 2 is gone while toggled
        {3, 0, 0, 0, -60, 2, false, false, false},
        {3, 0, 1, 0, -60, 2, true, false, true},
        {105, 0, 0, 27, -60, 2, true, false, true},   // one-way with a landing point
        {122, 0, 0, 27, -60, 2, true, false, false},  // one-way without
        {104, 0, 0, 27, -60, 2, true, false, false},  // emptied item block
        {92, 0, 0, 27, -60, 2, true, false, false},   // item block
        {101, 0, 0, 0, -60, 2, true, false, false},   // conveyor (then pushed; see below)
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, c.code);
        Mark(C, R, c.marker);
        toggleSwitch = c.toggle;
        Collide(H + c.dx, L + c.dy, c.velY);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dx " << c.dx << " dy " << c.dy);
        if (c.lands) {
            EXPECT_EQ(playerY, L - 64);
            EXPECT_EQ(playerVelY, 0.0f);
            EXPECT_EQ(playerAirborne, 0);
        } else {
            EXPECT_EQ(playerY, L + c.dy);
            EXPECT_EQ(playerVelY, c.velY);
            EXPECT_EQ(playerAirborne, 1);
        }
        EXPECT_EQ(playerOnGround, c.onGround ? 1 : 0);
        EXPECT_EQ(lastLandX, c.recordsPoint ? H : -1.0f);
        EXPECT_EQ(lastLandY, c.recordsPoint ? L - 64 : -1.0f);
    }
}

TEST_F(Collision, HeadBumpsAndWhatPassesFromBelow) {
    struct Case {
        int code;
        float dx, velY;
        bool bumps;
    } cases[] = {
        {24, 0, -3, true},   {24, 25.9f, -3, true}, {24, 26, -3, false}, {24, 0, 0, false},
        {72, 0, -3, true},   {104, 0, -3, true},    {2, 0, -3, true},    {112, 0, -3, true},
        {122, 0, -3, false}, {105, 0, -3, false},   {125, 0, -3, false},  // one-way and fading: landing only
        {115, 0, -3, false},                                              // count block of an idle switch
        {118, 0, -3, true},
    };
    for (const Case& c : cases) {
        SetUp();
        blinkTimer = 128;
        Put(C, R, c.code);
        Collide(H + c.dx, L + 20, c.velY);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dx " << c.dx);
        EXPECT_EQ(playerY, c.bumps ? L + 28 : L + 20);
        EXPECT_FLOAT_EQ(playerVelY, c.bumps ? 0.3f : c.velY);
        EXPECT_EQ(playerAirborne, 1);
    }
}

TEST_F(Collision, WallsPushOutSidewaysAndStopTheWind) {
    struct Case {
        float dx, dy, expectX;
    } cases[] = {
        {-20, -30, H - 32}, {-8, -30, H - 32}, {7.9f, 0, H - 32},  // the left push wins up to h + 8
        {8, -30, H + 32},   {20, 15, H + 32},  {31.9f, -55, H + 32},
        {-32, -30, H - 32}, {32, -30, H + 32},  // already outside: untouched
        {0, -56, H},        {0, 16, H},         // the band is strict
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, 24);
        playerVelX = 2.0f;
        windForce = 1.0f;
        Collide(H + c.dx, L + c.dy, 0.0f);
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        bool pushed = c.expectX != H + c.dx;
        EXPECT_EQ(playerX, pushed ? c.expectX : H + c.dx);
        EXPECT_EQ(playerVelX, pushed ? 0.0f : 2.0f);
        EXPECT_EQ(windForce, pushed ? 0.0f : 1.0f);
    }
}

TEST_F(Collision, TheCeilingLatchBlocksTheNextJumpUnderPipesBeltsAndEmptyBlocks) {
    struct Case {
        int code;
        float dx, dy;
        int latch;
    } cases[] = {
        {72, 29, 30, 2}, {91, -29, 31.9f, 2}, {96, 0, 29, 2}, {104, 0, 30, 2}, {72, 30, 30, 0},  // half-width 30
        {72, 0, 28, 0},  // where a head bump leaves the player: not yet
        {72, 0, 33, 0},  // his window then starts a row lower and misses the tile
        {24, 0, 30, 0},  {102, 0, 30, 0},     {92, 0, 30, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, c.code);
        Collide(H + c.dx, L + c.dy, 0.5f);
        EXPECT_EQ(jumpLatch, c.latch) << "code " << c.code << " dx " << c.dx << " dy " << c.dy;
    }
}

// ---- Tile meanings --------------------------------------------------------

TEST_F(Collision, ATogglePlaysItsSoundAndSwapsTilesTwoAndThree) {
    Put(C, R, 102);
    Collide(H, L + 20, -2.0f);
    EXPECT_EQ(toggleSwitch, 1);
    EXPECT_EQ(TimesPlayed("switch"), 1);
    // Collide puts the player back below the block and rising. After the first bump he was at L +
    // 28 and falling, and would not have hit it again.
    Collide(H, L + 20, -2.0f);  // every bump flips it
    EXPECT_EQ(toggleSwitch, 0);

    // The flip counts at once for the cells after it in the window: tile 3
    // below turns solid and pushes the player out within the same call.
    SetUp();
    Put(C, R, 103);
    Put(C + 1, R + 2, 3);
    // The bump on 103 leaves the player at (321, 348) with the toggle on. Tile 3 has its corner at
    // (352, 384), so he overlaps it by one pixel and is pushed left to 320. Without the extra
    // pixel in the starting x there would be nothing to push.
    Collide(H + 1, L + 20, -2.0f);
    EXPECT_EQ(toggleSwitch, 1);
    EXPECT_EQ(playerY, L + 28);
    EXPECT_EQ(playerX, H);
}

TEST_F(Collision, ConveyorsCarryTheLandedPlayerAndTheToggleReversesThem) {
    // Pushes for the toggle at 0. Each pair of codes doubles the speed of the pair before, with
    // the even code going left and the odd one right.
    struct Case {
        int code;
        float push;
    } cases[] = {{96, -1.8f}, {97, 1.8f}, {98, -3.6f}, {99, 3.6f}, {100, -7.2f}, {101, 7.2f}};
    for (int toggle = 0; toggle < 2; toggle++) {
        for (const Case& c : cases) {
            SetUp();
            // Must come after SetUp, which resets the toggle along with the other globals.
            toggleSwitch = toggle;
            Put(C, R, c.code);
            Collide(H, L - 60, 1.0f);
            // The push is added once, in the call that lands: code 101 ends at 327.2, or at 312.8
            // with the toggle on.
            float expected = H + (toggle == 1 ? -c.push : c.push);
            EXPECT_EQ(playerX, expected) << "code " << c.code << " toggle " << toggle;
            EXPECT_EQ(playerY, L - 64);
            Collide(playerX, playerY, 0.0f);  // resting without gravity: no landing, no push
            EXPECT_EQ(playerX, expected);
        }
    }
}

TEST_F(Collision, OneWayAndFadingTilesOnlyCarryFromAbove) {
    struct Case {
        int code, blink;
        bool lands;
    } cases[] = {
        {122, 0, true},   {124, 0, true},   {105, 0, true}, {125, 95, false},  {125, 96, true},
        {127, 255, true}, {128, 159, true}, {130, 0, true}, {128, 160, false},
    };
    for (const Case& c : cases) {
        SetUp();
        blinkTimer = c.blink;
        Put(C, R, c.code);
        Collide(H, L - 60, 1.0f);
        EXPECT_EQ(playerY, c.lands ? L - 64 : L - 60) << "code " << c.code << " blink " << c.blink;
        playerVelX = 3.0f;
        Collide(H - 20, L - 30, 0.0f);  // no wall
        EXPECT_EQ(playerX, H - 20) << c.code;
    }
}

TEST_F(Collision, SwitchFloorsStartTheirSwitchAndRunningSwitchesSwapFloorAndBlocks) {
    // Each row ties a floor tile to its count block and to the flag and timer of the same switch,
    // so a mix-up between the three switches shows.
    struct Case {
        int floor, block;
        int *active, *timer;
    } cases[] = {
        {112, 115, &switchAActive, &switchATimer},
        {113, 116, &switchBActive, &switchBTimer},
        {114, 117, &switchCActive, &switchCTimer},
    };
    for (const Case& c : cases) {
        SetUp();
        switchDuration = 180;
        Put(C, R, c.floor);
        // Four rows down is 128 pixels, far enough that a player at one tile is out of reach of
        // the other.
        Put(C, R + 4, c.block);
        Collide(H, L + 128 - 60, 1.0f);  // an idle switch's count block lets the player through
        EXPECT_EQ(playerY, L + 128 - 60);
        Collide(H, L - 60, 1.0f);
        EXPECT_EQ(playerY, L - 64);
        EXPECT_EQ(*c.active, 1);
        EXPECT_EQ(*c.timer, 180);
        EXPECT_EQ(TimesPlayed("switch"), 1);
        // The flags add up to 1, so the landing started its own switch and neither of the other
        // two.
        EXPECT_EQ(switchAActive + switchBActive + switchCActive, 1);
        *c.timer = 17;
        // If the floor still worked while the switch runs, the timer would jump from 17 back to
        // 180.
        Collide(H, L - 60, 1.0f);  // running: its floor lets the player through
        EXPECT_EQ(playerY, L - 60);
        EXPECT_EQ(*c.timer, 17);
        Collide(H, L + 128 - 60, 1.0f);  // and its count blocks carry him
        EXPECT_EQ(playerY, L + 128 - 64);
    }
}

TEST_F(Collision, TheStarSwitchStartsOnceWithTheStarDuration) {
    // The star switch has its own duration variable, set here to a value of its own so that the
    // timer shows where it was read from.
    starSwitchDuration = 300;
    Put(C, R, 118);
    Collide(H, L - 60, 1.0f);
    EXPECT_EQ(playerY, L - 64);
    EXPECT_EQ(starSwitchState, 1);
    EXPECT_EQ(starSwitchTimer, 300);
    EXPECT_EQ(TimesPlayed("switch"), 1);
    // Either non-zero state makes the tile passable, and landing there must neither restart the
    // timer nor change the state.
    for (int state : {1, 2}) {
        starSwitchState = state;
        starSwitchTimer = 5;
        Collide(H, L - 60, 1.0f);
        EXPECT_EQ(playerY, L - 60) << state;
        EXPECT_EQ(starSwitchState, state);
        EXPECT_EQ(starSwitchTimer, 5);
    }
}

TEST_F(Collision, ItemBlocksReleaseTheirItemOnceAndTurnEmpty) {
    for (int code = 92; code <= 95; code++) {
        SetUp();
        // Three items are already counted, so the new one must go to index 3 and raise the count
        // to 4.
        itemCount = 3;
        Put(C, R, code);
        Collide(H + 10, L + 20, -4.0f);
        EXPECT_EQ(tileMap[C][R][0], 104);
        EXPECT_EQ(itemCount, 4);
        // The item appears at the block's own column and one tile above it, at (320, 288),
        // although the player hit the block 10 pixels off centre.
        EXPECT_EQ(itemX[3], static_cast<int>(H));
        EXPECT_EQ(itemY[3], static_cast<int>(L) - 32);
        EXPECT_EQ(itemActive[3], 1);
        // Codes 92 to 95 give kinds 1 to 4; 94 gives 3, which is ITEM_AIR.
        EXPECT_EQ(itemKind[3], code - 91);
        EXPECT_EQ(TimesPlayed("itemblock"), 1);
        EXPECT_EQ(playerY, L + 28);
        Collide(H + 10, L + 20, -4.0f);  // now an empty block: a bump and nothing else
        EXPECT_EQ(itemCount, 4);
        EXPECT_EQ(playerY, L + 28);
        EXPECT_EQ(TimesPlayed("itemblock"), 1);
    }
    // Sound effects off: the item comes all the same.
    SetUp();
    seEnabled = 0;
    Put(C, R, 94);
    Collide(H, L + 20, -4.0f);
    EXPECT_EQ(itemCount, 1);
    EXPECT_EQ(itemKind[0], ITEM_AIR);
    EXPECT_TRUE(SoundLog().empty());
}

TEST_F(Collision, AnItemBlockBumpedWithTheItemTableFullEmptiesAndSoundsButGivesNothing) {
    itemCount = MAX_ITEMS;
    // A marked value in the last slot shows whether the bump overwrote an existing item.
    itemX[MAX_ITEMS - 1] = 7;
    Put(C, R, 92);
    Collide(H, L + 20, -4.0f);
    EXPECT_EQ(tileMap[C][R][0], 104);
    EXPECT_EQ(TimesPlayed("itemblock"), 1);
    EXPECT_EQ(itemCount, MAX_ITEMS);
    EXPECT_EQ(itemX[MAX_ITEMS - 1], 7);
    EXPECT_EQ(playerY, L + 28);
}

TEST_F(Collision, WaterIsMarkedWhileThePlayerOverlapsIt) {
    struct Case {
        int code;
        float dx, dy;
        int inWater;
    } cases[] = {
        {9, 0, 0, 1},   {11, 31.9f, -31.9f, 1}, {10, -31.9f, 31.9f, 1}, {9, 32, 0, 0},
        {9, 0, -32, 0}, {9, 0, 32, 0},          {17, 0, 0, 0},  // deadly liquid is not water
    };
    for (const Case& c : cases) {
        SetUp();
        stageGimmick = GIMMICK_WIND;  // keeps the gauge out of it
        Put(C, R, c.code);
        Collide(H + c.dx, L + c.dy, 0.0f);
        EXPECT_EQ(playerInWater, c.inWater) << "code " << c.code << " dx " << c.dx << " dy " << c.dy;
    }
    // Nothing carries the flag over to the next call.
    SetUp();
    Put(C, R, 9);
    Collide(H, L, 0.0f);
    Collide(H + 100, L, 0.0f);
    EXPECT_EQ(playerInWater, 0);
}

// ---- Damage -----------------------------------------------------------------

TEST_F(Collision, HurtTilesTakeALifeOnEachSideWithoutMovingThePlayer) {
    struct Case {
        int code;
        float dx, dy, velY;
        bool hurts;
    } cases[] = {
        // The top windows: 4 .. 7 from l - 60 to l - 52, 20 .. 23 from l - 68 to l - 56.
        {4, 27.9f, -56, 1, true}, {7, 0, -59.9f, 1, true},   {4, 0, -60, 1, false},   {4, 0, -57, 0, false},
        {20, 0, -67.9f, 1, true}, {23, 0, -64, 1, true},     {20, 0, -56, 1, false},  {20, 28, -60, 1, false},
        {5, 0, 20, -1, true},     {21, 25.9f, 27, -1, true}, {21, 26, 20, -1, false}, {6, -31.9f, -30, 0, true},
        {22, 31.9f, 15, 0, true}, {22, 32, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, c.code);
        playerVelX = 1.0f;
        Collide(H + c.dx, L + c.dy, c.velY);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dx " << c.dx << " dy " << c.dy);
        EXPECT_EQ(Life(), c.hurts ? 4 : 5);
        EXPECT_EQ(playerInvincible, c.hurts ? 1 : 0);
        EXPECT_EQ(playerInvincibleTimer, c.hurts ? 120 : 0);
        EXPECT_EQ(TimesPlayed("statusdown"), c.hurts ? 1 : 0);
        EXPECT_EQ(playerX, H + c.dx);
        EXPECT_EQ(playerY, L + c.dy);
        EXPECT_EQ(playerVelX, 1.0f);
        EXPECT_EQ(playerVelY, c.velY);
    }
}

TEST_F(Collision, HurtTilesSpareAnInvinciblePausedFinishedOrReturningPlayer) {
    // Any one of these flags is enough to block the damage, so each is raised alone on a fresh
    // state.
    int* gates[] = {&playerInvincible, &paused, &gameOverState, &fellIntoHazard, &clearState};
    for (int* gate : gates) {
        SetUp();
        *gate = 1;
        Put(C, R, 20);
        Collide(H, L - 60, 1.0f);
        EXPECT_EQ(Life(), 5);
        EXPECT_TRUE(SoundLog().empty());
    }
    // Two hurt tiles at once cost one life: the first makes him invincible.
    SetUp();
    Put(C, R, 20);
    Put(C + 1, R, 20);
    // Midway between the two tiles, 16 pixels from each and so inside both half-widths of 28.
    Collide(H + 16, L - 60, 1.0f);
    EXPECT_EQ(Life(), 4);
    EXPECT_EQ(TimesPlayed("statusdown"), 1);
}

TEST_F(Collision, PoisonAndDeadlyLiquidStopThePlayerHurtHimAndStartHisReturn) {
    struct Case {
        int code;
        float dx, dy, velY, expectX, expectY;
        int expectAirborne;
        const char* secondSound;
    } cases[] = {
        {13, 27.9f, -60, 2, H + 27.9f, L - 64, 0, "poison"},
        {15, 0, 20, -3, H, L + 28, 1, "poison"},  // the head stop leaves no speed
        {17, -20, -30, 1, H - 32, L - 30, 1, "water"},
        {19, 20, 10, -1, H + 32, L + 10, 1, "water"},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, c.code);
        playerVelX = 2.0f;
        windForce = 0.5f;
        Collide(H + c.dx, L + c.dy, c.velY);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dx " << c.dx << " dy " << c.dy);
        EXPECT_EQ(playerX, c.expectX);
        EXPECT_EQ(playerY, c.expectY);
        EXPECT_EQ(playerVelY, 0.0f);
        EXPECT_EQ(playerAirborne, c.expectAirborne);
        bool side = c.expectX != H + c.dx;
        EXPECT_EQ(playerVelX, side ? 0.0f : 2.0f);
        EXPECT_EQ(windForce, side ? 0.0f : 0.5f);
        EXPECT_EQ(Life(), 4);
        EXPECT_EQ(playerInvincible, 1);
        EXPECT_EQ(playerInvincibleTimer, 120);
        EXPECT_EQ(fellIntoHazard, 1);
        ASSERT_EQ(SoundLog().size(), 2u);
        EXPECT_EQ(SoundLog()[0], "play data/sound/statusdown.mp3 back");
        EXPECT_EQ(SoundLog()[1], std::string("play data/sound/") + c.secondSound + ".mp3 back");
    }
}

TEST_F(Collision, HazardsIgnoreEveryGateButAReturnAlreadyRunning) {
    // The flags that protect from hurt tiles, without fellIntoHazard. None of them helps here:
    // even an invincible or paused player loses a life and starts his return.
    int* gates[] = {&playerInvincible, &paused, &gameOverState, &clearState};
    for (int* gate : gates) {
        SetUp();
        *gate = 1;
        Put(C, R, 13);
        Collide(H, L - 60, 1.0f);
        EXPECT_EQ(Life(), 4);
        EXPECT_EQ(fellIntoHazard, 1);
    }
    // During a return: no life, no sound, but the invincibility starts over.
    SetUp();
    fellIntoHazard = 1;
    playerInvincible = 1;
    // A low value, so that the restart to 120 can be told from a timer left alone.
    playerInvincibleTimer = 5;
    Put(C, R, 18);
    Collide(H, L - 60, 1.0f);
    EXPECT_EQ(Life(), 5);
    EXPECT_EQ(playerInvincibleTimer, 120);
    // The liquid still stops the player during a return; only the life and the sounds are held
    // back.
    EXPECT_EQ(playerY, L - 64);
    EXPECT_TRUE(SoundLog().empty());
    // Two poison tiles at once cost one life.
    SetUp();
    Put(C, R, 14);
    Put(C + 1, R, 14);
    // Both tiles are touched in the same call. Invincibility does not block poison, so it is the
    // return begun by the first tile that spares him from the second.
    Collide(H + 16, L - 60, 1.0f);
    EXPECT_EQ(Life(), 4);
    EXPECT_EQ(TimesPlayed("statusdown"), 1);
}

TEST_F(Collision, SoundEffectsOffSilencesEveryTile) {
    seEnabled = 0;
    switchDuration = 60;
    // The same cell takes one tile after another without a SetUp, so the effects add up and the
    // log covers all five calls.
    Put(C, R, 102);
    Collide(H, L + 20, -1.0f);
    Put(C, R, 112);
    Collide(H, L - 60, 1.0f);
    Put(C, R, 20);
    Collide(H, L - 60, 1.0f);
    playerInvincible = 0;
    Put(C, R, 13);
    Collide(H, L - 60, 1.0f);
    Put(C, R, 9);
    Collide(H, L, 0.0f);
    EXPECT_EQ(toggleSwitch, 1);
    EXPECT_EQ(switchAActive, 1);
    // Five lives less one for the hurt tile and one for the poison. With the sound off, the
    // effects themselves must still happen.
    EXPECT_EQ(Life(), 3);
    EXPECT_TRUE(SoundLog().empty());
}

// ---- Pipe mouths ------------------------------------------------------------

TEST_F(Collision, PipeMouthContactsSumToAnEntryValueOnlyForOneWholeMouth) {
    struct Cell {
        int column, row, code;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        float x, y, velY;
        int bits;
    } cases[] = {
        {"standing on 72|73", {{C, R, 72}, {C + 1, R, 73}}, H + 16, L - 60, 1, PIPE_MOUTH_BELOW},
        {"left edge", {{C, R, 72}, {C + 1, R, 73}}, H + 8, L - 64, 0, 1},
        {"right edge", {{C, R, 72}, {C + 1, R, 73}}, H + 24, L - 64, 0, 2},
        {"head under 74|75", {{C, R, 74}, {C + 1, R, 75}}, H + 16, L + 20, -2, PIPE_MOUTH_ABOVE},
        {"mouth at the right", {{C, R, 76}, {C, R + 1, 77}}, H - 30, L, 0, PIPE_MOUTH_RIGHT},
        {"mouth at the left", {{C, R, 78}, {C, R + 1, 79}}, H + 30, L, 0, PIPE_MOUTH_LEFT},
        {"mouths above and below",
         {{C, R, 74}, {C + 1, R, 75}, {C, R + 3, 72}, {C + 1, R + 3, 73}},
         H + 16,
         L + 30,
         0,
         12 + 3},
        {"pipe body, no mouth", {{C, R, 80}, {C + 1, R, 91}}, H + 16, L - 60, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const Cell& cell : c.cells) Put(cell.column, cell.row, cell.code);
        Collide(c.x, c.y, c.velY);
        EXPECT_EQ(pipeContactBits, c.bits) << c.name;
    }
    // Only this call's contacts count.
    SetUp();
    Put(C, R, 72);
    Put(C + 1, R, 73);
    Collide(H + 16, L - 64, 0.0f);
    Collide(H + 200, L - 64, 0.0f);
    EXPECT_EQ(pipeContactBits, 0);
}

// ---- Markers ----------------------------------------------------------------

TEST_F(Collision, MarkerZonesTakeEffectInsideTheirWindows) {
    enum Field { DEST, AREA, DURATION, WIND };
    struct Case {
        int marker;
        float dx, dy;
        Field field;
        int expect;  // -1: untouched
    } cases[] = {
        {16, 31.9f, -63.9f, DEST, 0}, {23, -31.9f, 31.9f, DEST, 7}, {16, 32, 0, DEST, -1},
        {16, 0, -64, DEST, -1},       {6, 0, -55.9f, AREA, 0},      {15, 0, 27.9f, AREA, 9},
        {6, 0, -56, AREA, -1},        {6, 0, 28, AREA, -1},         {33, 0, 0, DURATION, 60},
        {63, 0, 0, DURATION, 1860},   {33, 0, -56, DURATION, -1},   {71, 0, -59.9f, WIND, 1},
        {70, 0, 0, WIND, 0},          {71, 0, -60, WIND, -1},
    };
    for (int n = 0; n < PIPE_EXITS; n++) {
        pipeExitX[n] = 1000 + n;
        pipeExitY[n] = 2000 + n;
    }
    for (const Case& c : cases) {
        SetUp();
        areaBackgroundIndex = -1;
        switchDuration = starSwitchDuration = -1;
        windZone = c.marker == 70 ? 1 : -1;
        Mark(C, R, c.marker);
        Collide(H + c.dx, L + c.dy, 0.0f);
        SCOPED_TRACE(testing::Message() << "marker " << c.marker << " dx " << c.dx << " dy " << c.dy);
        switch (c.field) {
        case DEST:
            EXPECT_EQ(pipeDestX, c.expect < 0 ? -1.0f : 1000.0f + c.expect);
            EXPECT_EQ(pipeDestY, c.expect < 0 ? -1.0f : 2000.0f + c.expect);
            break;
        case AREA: EXPECT_EQ(areaBackgroundIndex, c.expect); break;
        case DURATION:
            EXPECT_EQ(switchDuration, c.expect);
            EXPECT_EQ(starSwitchDuration, c.expect);
            break;
        case WIND: EXPECT_EQ(windZone, c.expect); break;
        }
    }
}

TEST_F(Collision, OverlappingZonesLeaveTheLaterCellOfTheWindow) {
    Mark(C, R, 8);
    Mark(C + 1, R, 9);
    Mark(C, R + 1, 7);  // a later row beats both
    // At (336, 330) all three zones apply. Cells are taken row by row and each overwrites the
    // last: marker 8 gives 2, marker 9 gives 3, and marker 7 in the row below gives the final 1.
    Collide(H + 16, L + 10, 0.0f);
    EXPECT_EQ(areaBackgroundIndex, 1);
    Mark(C, R + 1, 0);
    // With the lower marker gone, the right-hand cell of the row is the last one, which leaves 9 -
    // 6 = 3.
    Collide(H + 16, L + 10, 0.0f);
    EXPECT_EQ(areaBackgroundIndex, 3);
}

TEST_F(Collision, ASwitchLandedOnTakesTheDurationOfEarlierCalls) {
    switchDuration = 60;
    Put(C, R, 112);
    // Marker 35 stands for (35 - 32) * 60 = 180 and sits one row above the floor, within reach of
    // the landing player.
    Mark(C, R - 1, 35);
    Collide(H, L - 60, 1.0f);
    // The switch starts with the 60 from before the call, although the marker is in the higher
    // row. A new duration counts only from the next call on, so anyone reordering tile and marker
    // handling would change the timers.
    EXPECT_EQ(switchATimer, 60);
    EXPECT_EQ(switchDuration, 180);
}

TEST_F(Collision, ASpringThrowsOnlyFromALandingOnOrdinaryGround) {
    struct Case {
        int code;
        float dx, velY;
        bool throws;
    } cases[] = {
        {24, 0, 1, true},  {24, 23.9f, 1, true}, {24, 24, 1, false},
        {24, 0, 0, false},  // standing, but no landing in this call
        {72, 0, 1, false}, {102, 0, 1, false},   {2, 0, 1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(C, R, c.code);
        Mark(C, R - 1, 73);
        Collide(H + c.dx, L - 64, c.velY);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " dx " << c.dx);
        EXPECT_EQ(playerVelY, c.throws ? -9.0f : 0.0f);
        EXPECT_EQ(playerAirborne, c.throws ? 1 : (c.velY > 0 ? 0 : 1));
        EXPECT_EQ(jumpLatch, c.throws ? 1 : 0);
    }
}

// ---- The air gauge ------------------------------------------------------------

TEST_F(Collision, BreathDrainsAtTheRateOfDifficultyAndStage) {
    struct Case {
        int difficulty, gimmick, framesPerPoint;
    } cases[] = {
        {DIFFICULTY_EASY, GIMMICK_NONE, 8},  {DIFFICULTY_NORMAL, GIMMICK_NONE, 6},  {DIFFICULTY_HARD, GIMMICK_NONE, 6},
        {DIFFICULTY_EASY, GIMMICK_SPACE, 5}, {DIFFICULTY_NORMAL, GIMMICK_SPACE, 3}, {DIFFICULTY_HARD, GIMMICK_SPACE, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        difficulty = c.difficulty;
        stageGimmick = c.gimmick;
        Put(C, R, 9);  // in water on both: space ignores it
        int frames = 0;
        while (airGauge == 256 && frames < 100) {
            Collide(H, L, 0.0f);
            frames++;
        }
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " gimmick " << c.gimmick);
        EXPECT_EQ(frames, c.framesPerPoint);
        EXPECT_EQ(airGauge, 255);
        EXPECT_EQ(airTick, 0);
        for (int i = 0; i < c.framesPerPoint; i++) Collide(H, L, 0.0f);
        EXPECT_EQ(airGauge, 254);
        // The water sound restarts until the first drain step, and never in space.
        EXPECT_EQ(TimesPlayed("water"), c.gimmick == GIMMICK_NONE ? c.framesPerPoint : 0);
    }
}

TEST_F(Collision, WaterSlowsAndFreesThePlayerOnAnOrdinaryStageOnly) {
    for (int gimmick : {GIMMICK_NONE, GIMMICK_WIND, GIMMICK_SPACE}) {
        SetUp();
        stageGimmick = gimmick;
        Put(C, R, 9);
        playerVelX = 2.0f;
        playerSlowed = 1;
        playerAirborne = 1;
        Collide(H, L, 0.0f);
        bool ordinary = gimmick == GIMMICK_NONE;
        // Water takes 5 percent of the horizontal speed in each call: 2.0 * 0.95 = 1.9.
        EXPECT_FLOAT_EQ(playerVelX, ordinary ? 1.9f : 2.0f) << gimmick;
        EXPECT_EQ(playerSlowed, ordinary ? 0 : 1) << gimmick;
        // Clearing playerAirborne in water is an effect of the ordinary stage; with wind or in
        // space the flag stays at 1.
        EXPECT_EQ(playerAirborne, ordinary ? 0 : 1) << gimmick;
    }
    // The wind stage leaves the gauge alone altogether.
    stageGimmick = GIMMICK_WIND;
    airGauge = 100;
    // Out of the water, where an ordinary stage would refill the gauge by 5, so an unchanged 100
    // rules out draining and refilling alike.
    Collide(H + 200, L, 0.0f);
    EXPECT_EQ(airGauge, 100);
}

TEST_F(Collision, BreathRefillsOutOfWaterUpToFull) {
    airGauge = 250;
    Collide(H, L, 0.0f);
    EXPECT_EQ(airGauge, 255);
    Collide(H, L, 0.0f);
    // The step of 5 is cut off at the top: 255 + 5 stops at 256, not 260.
    EXPECT_EQ(airGauge, 256);
    // On the space stage only the air item refills, and then it never runs out.
    stageGimmick = GIMMICK_SPACE;
    hasAirItem = 1;
    airGauge = 1;
    // One short of the 3 ticks that normal and hard need in space. With the item the tick must
    // stay at 2 instead of taking a point.
    airTick = 2;
    for (int i = 0; i < 60; i++) Collide(H, L, 0.0f);
    EXPECT_EQ(airGauge, 256);
    EXPECT_EQ(airTick, 2);
    EXPECT_EQ(Life(), 5);
}

TEST_F(Collision, RunningOutOfAirTakesALifeEvenFromAnInvinciblePlayer) {
    struct Case {
        int gimmick, refill;
    } cases[] = {{GIMMICK_NONE, 96}, {GIMMICK_SPACE, 32}};
    for (const Case& c : cases) {
        SetUp();
        stageGimmick = c.gimmick;
        Put(C, R, 9);
        airGauge = 1;
        // One point left and the tick already at 5, so a single call is enough to empty the gauge.
        airTick = 5;
        playerInvincible = 1;
        playerInvincibleTimer = 7;
        barrierActive = 1;
        barrierHits = 3;
        Collide(H, L, 0.0f);
        SCOPED_TRACE(testing::Message() << "gimmick " << c.gimmick);
        // The gauge is partly refilled along with the loss, to 96 or to 32 in space, so the next
        // life is not taken in the following call.
        EXPECT_EQ(airGauge, c.refill);
        EXPECT_EQ(Life(), 4);
        EXPECT_EQ(playerInvincible, 1);
        EXPECT_EQ(playerInvincibleTimer, 120);
        // The barrier keeps its three hits: it neither absorbs the loss of air nor is worn down by
        // it.
        EXPECT_EQ(barrierHits, 3);
        EXPECT_EQ(TimesPlayed("statusdown"), 1);
    }
}

TEST_F(Collision, TheGaugeStandsStillUnlessTheStageRuns) {
    // The first three stop the gauge when they are 1 and stageRunning when it is 0, hence the
    // special case where the gate is set.
    int* gates[] = {&paused, &gameOverState, &clearState, &stageRunning};
    for (int* gate : gates) {
        for (int gimmick : {GIMMICK_NONE, GIMMICK_SPACE}) {
            for (bool inWater : {true, false}) {
                SetUp();
                *gate = gate == &stageRunning ? 0 : 1;
                stageGimmick = gimmick;
                Put(C, R, 9);
                airGauge = 0;  // would run out at once in a running frame
                airTick = 5;
                playerVelX = 2.0f;
                playerSlowed = 1;
                // The wet spot would drain, slow the player and take a life; the dry one would
                // refill on an ordinary stage. Both have to stand still.
                Collide(inWater ? H : H + 200, L, 0.0f);
                EXPECT_EQ(airGauge, 0);
                EXPECT_EQ(airTick, 5);
                EXPECT_EQ(Life(), 5);
                EXPECT_EQ(playerVelX, 2.0f);
                EXPECT_EQ(playerSlowed, 1);
            }
        }
    }
}

// ---- The window at the map's edges ---------------------------------------------

TEST_F(Collision, AWindowStartingLeftOfOrAboveTheMapStartsAtItsEdge) {
    // A start in row 0 stands at y -32 through the fade-in, before his own step
    // ever clamped him; a map one row high puts him there in every frame.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int height;
        float x, y;
        bool hurtInRowZero;
    } cases[] = {
        {20, H - 10, -32, true}, {20, H - 10, -32, false},  {1, H - 10, -32, true}, {20, H - 10, -1000, false},
        {20, -40, 100, false},   {20, -1e9f, -1e9f, false}, {20, nan, nan, false},  {20, 1e9f, 1e9f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        mapHeight = c.height;
        if (c.hurtInRowZero) Put(C, 0, 20);
        // Whatever a row above the map would alias must never be read.
        for (int column = 0; column < 40; column++) Put(column, MAP_MAX_ROWS - 1, 20);
        playerX = c.x;
        playerY = c.y;
        for (int frame = 0; frame < 52; frame++) CollidePlayerWithTiles();
        SCOPED_TRACE(testing::Message() << "height " << c.height << " x " << c.x << " y " << c.y);
        EXPECT_EQ(Life(), c.hurtInRowZero ? 4 : 5);
    }
}

}  // namespace
