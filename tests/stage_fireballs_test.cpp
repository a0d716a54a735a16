// The player's fireballs: the throw on a fresh press, the slot limit, flight,
// bounces, the breakable block, the freeze without fire power or while the
// game stands still, and cells outside the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/effect_log.h"

namespace {

// Drives UpdateFireballs one frame at a time on a headless platform and reads the results back
// from the global fireball arrays, the tile map and the back buffer. A test either scripts key or
// pad presses and lets Run throw the balls, or places a ball in a slot with Put. Run opens a new
// scripted session, and later calls of Step carry on from the frame it reached. The globals
// outlive a case, so a loop that needs a clean start calls SetUp again.
constexpr int GROUND = 24;
constexpr uint32_t BALL = 0xFF3080u;

// The item sheet: the fireball is its cell at x 32.
int MakeItemSheet() {
    std::vector<uint32_t> pixels(64 * 32);
    // The left half is black and the right half has the ball's colour, so a draw from the wrong
    // cell fails the colour checks.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++) pixels[y * 64 + x] = x < 32 ? 0xFF000000u : 0xFF000000u | BALL;
    return platform::test::LoadGraphFromPixels(64, 32, pixels.data());
}

uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }

int InFlight() {
    int n = 0;
    for (int i = 0; i < FIREBALL_SLOTS; i++) n += fireballActive[i];
    return n;
}

class Fireballs : public testing::Test {
protected:
    void SetUp() override {
        paused = 0;
        stageRunning = 1;
        clearState = CLEAR_NONE;
        gameOverState = GAME_OVER_NONE;
        warpState = WARP_NONE;
        inputDevice = INPUT_KEYBOARD;
        padState = 0;
        seEnabled = 0;
        hasFirePower = 1;
        playerInvincible = 0;
        playerX = 100.0f;
        playerY = 100.0f;
        playerVelX = 0.0f;
        playerFacing = 0;
        mapWidth = 40;
        mapHeight = 15;
        scrollX = scrollY = 0.0f;
        fireKeyWasDown = 0;
        maxFireballs = 8;
        for (int i = 0; i < FIREBALL_SLOTS; i++) fireballActive[i] = 0;
        for (int x = 0; x < MAP_MAX_COLUMNS; x++)
            for (int y = 0; y < MAP_MAX_ROWS; y++) tileMap[x][y][0] = 0;
        if (sheet == 0) sheet = MakeItemSheet();
        textureHandles[TEX_ITEM] = sheet;
    }
    void TearDown() override { textureHandles[TEX_ITEM] = 0; }

    // Runs frames 1..n of a script, one fireball step each.
    static void Run(const std::string& script, int n) {
        // A failed assertion here returns from Run alone, so the calling test goes on to its own
        // checks.
        ASSERT_TRUE(platform::test::BeginHeadless("joypads 1\n" + script));
        for (int frame = 1; frame <= n; frame++) Step();
    }
    static void Step() {
        ClearDrawScreen();
        UpdateFireballs();
        ScreenFlip();
    }
    static void Put(int i, float x, float y, float velX, float velY) {
        fireballActive[i] = 1;
        fireballX[i] = x;
        fireballY[i] = y;
        fireballVelX[i] = velX;
        fireballVelY[i] = velY;
        fireballLife[i] = 120;
    }
    static int sheet;
};
int Fireballs::sheet = 0;

std::string PressEveryOtherFrame(int presses) {
    std::string script;
    for (int k = 0; k < presses; k++) script += "key x " + std::to_string(2 * k + 1) + "\n";
    return script;
}

TEST_F(Fireballs, EachFreshPressThrowsOneUpToTheDifficultysLimit) {
    for (int limit : {8, 6}) {
        SetUp();
        maxFireballs = limit;
        // With a limit of 8 the presses of frames 1 to 15 fill the slots and those of frames 17
        // and 19 find none free; with 6 the last press to throw is in frame 11.
        Run(PressEveryOtherFrame(10), 20);
        EXPECT_EQ(InFlight(), limit) << limit;
        // The first one ends in frame 120; the presses made while all were
        // busy are not remembered.
        for (int frame = 21; frame <= 121; frame++) Step();
        // The ball of frame 3 lives until frame 122, so after frame 121 exactly one slot has come
        // free.
        EXPECT_EQ(InFlight(), limit - 1) << limit;
        EXPECT_EQ(fireballActive[0], 0) << limit;
    }
    SetUp();
    Run("key x 1 60\n", 60);  // held: one
    EXPECT_EQ(InFlight(), 1);
    SetUp();
    inputDevice = INPUT_CONTROLLER;
    Run("pad 0x20 1 3\npad 0x20 5\n", 5);  // button 2, held then pressed again
    EXPECT_EQ(InFlight(), 2);
    EXPECT_EQ(padState, PAD_INPUT_2);  // the shared last sample is taken here
}

TEST_F(Fireballs, APressThrowsNothingUnlessThePlayerIsFreeToAct) {
    int* flags[] = {&paused, &gameOverState, &warpState, &playerInvincible, &clearState};
    for (int* flag : flags) {
        SetUp();
        *flag = 1;
        Run("key x 1\n", 2);
        EXPECT_EQ(InFlight(), 0);
    }
    for (int* flag : {&stageRunning, &hasFirePower}) {
        SetUp();
        *flag = 0;
        Run("key x 1\n", 2);
        EXPECT_EQ(InFlight(), 0);
    }
}

TEST_F(Fireballs, AThrowPlaysTheHammerSoundOnlyWithEffectsOn) {
    LoadLoggedEffects("stage_fireballs_test");
    for (int effects : {1, 0}) {
        SetUp();
        seEnabled = static_cast<uint8_t>(effects);
        ClearEffectLog();
        Run("key x 1\nkey x 3\n", 4);
        EXPECT_EQ(InFlight(), 2);
        EXPECT_EQ(TimesEffectPlayed("hammer"), 2 * effects);
    }
    UnloadLoggedEffects();
    seEnabled = 0;
}

// A throw adds 4 in the facing direction to the player's own speed. The ball moves by that sum in
// its first frame and is then held to 6: 5 + 4 = 9 takes it from 100 to 109 before the speed drops
// to 6, while 3 - 4 = -1 takes it to 99 and stays -1.
TEST_F(Fireballs, ThrownAtRunSpeedItMovesThePlayersSpeedPlusFourThenSix) {
    struct Case {
        int facing;
        float velX, x1, velX1;
    } cases[] = {{0, 5.0f, 109.0f, 6.0f}, {1, -5.0f, 91.0f, -6.0f}, {0, 0.0f, 104.0f, 4.0f}, {1, 3.0f, 99.0f, -1.0f}};
    for (const Case& c : cases) {
        SetUp();
        playerFacing = c.facing;
        playerVelX = c.velX;
        Run("key x 1\n", 1);
        EXPECT_FLOAT_EQ(fireballX[0], c.x1) << c.velX;
        EXPECT_FLOAT_EQ(fireballY[0], 112.0f);
        EXPECT_FLOAT_EQ(fireballVelX[0], c.velX1) << c.velX;
        EXPECT_EQ(fireballLife[0], 119);
    }
}

TEST_F(Fireballs, OnAFloorItHopsUntilItsLifeIsOver) {
    for (int c = 0; c < 40; c++) tileMap[c][10][0] = GROUND;  // floor top at y 320
    Put(0, 100.0f, 286.0f, 2.0f, 4.0f);
    // The ball is 32 high, so it rests on the floor at 320 - 32 = 288. This step brings it to 286
    // + 4 = 290, 2 px too deep; it is put back to 288 and leaves upward at 4.
    Run("", 1);
    EXPECT_FLOAT_EQ(fireballY[0], 288.0f);
    EXPECT_FLOAT_EQ(fireballVelY[0], -4.0f);
    float lowest = 0.0f;
    int hops = 0;
    for (int frame = 2; frame < 120; frame++) {
        Step();
        lowest = std::max(lowest, fireballY[0]);
        // A landing leaves the speed at exactly -4, so a float can be compared for equality here.
        // The landing in frame 1 came before the loop and is not counted.
        if (fireballVelY[0] == -4.0f) hops++;
    }
    EXPECT_LE(lowest, 296.0f);  // never sinks into the floor
    EXPECT_GT(hops, 1);
    EXPECT_EQ(fireballActive[0], 1);
    Step();  // frame 120: its last
    EXPECT_EQ(fireballActive[0], 0);
}

TEST_F(Fireballs, TheBreakableBlockGoesFromAnySideAndTakesTheFireball) {
    // Block at cell (10, 5), corner (320, 160); a ball at rest for one frame.
    struct Case {
        const char* side;
        float x, y;
        bool breaks;
    } cases[] = {{"top", 320, 130, true},
                 {"below", 320, 190, true},
                 {"left", 290, 160, true},
                 {"right", 350, 160, true},
                 {"near the corner", 292, 132, false},
                 {"clear above", 320, 100, false}};
    for (const Case& c : cases) {
        SetUp();
        tileMap[10][5][0] = BREAKABLE_BLOCK;
        Put(0, c.x, c.y, 0.0f, 0.0f);
        Run("", 1);
        EXPECT_EQ(tileMap[10][5][0], c.breaks ? 0 : BREAKABLE_BLOCK) << c.side;
        EXPECT_EQ(fireballActive[0], c.breaks ? 0 : 1) << c.side;
        EXPECT_FLOAT_EQ(fireballVelX[0], 0.0f) << c.side;  // no bounce
    }
    SetUp();
    tileMap[10][5][0] = tileMap[20][5][0] = BREAKABLE_BLOCK;
    Put(0, 320, 130, 0.0f, 0.0f);
    Put(1, 640, 190, 0.0f, 0.0f);
    Run("", 1);
    EXPECT_EQ(tileMap[10][5][0], 0);
    EXPECT_EQ(tileMap[20][5][0], 0);
}

TEST_F(Fireballs, WithoutFirePowerTheyWaitUnseenAndWhileTheGameStandsStillTheyKeepTheirLife) {
    Put(0, 200.0f, 100.0f, 3.0f, 0.0f);
    hasFirePower = 0;
    Run("", 10);
    EXPECT_FLOAT_EQ(fireballX[0], 200.0f);
    EXPECT_EQ(fireballLife[0], 120);
    // With no scroll this point lies inside the ball both at x 200 and, after one step, at x 203,
    // so one pixel serves the hidden and the visible checks.
    EXPECT_EQ(Screen(210, 110), 0u);
    hasFirePower = 1;
    Step();
    EXPECT_FLOAT_EQ(fireballX[0], 203.0f);
    EXPECT_EQ(Screen(210, 110), BALL);

    for (int* flag : {&paused, &clearState, &gameOverState}) {
        *flag = 1;
        for (int frame = 0; frame < 5; frame++) Step();
        EXPECT_FLOAT_EQ(fireballX[0], 203.0f);
        EXPECT_EQ(fireballLife[0], 119);
        EXPECT_EQ(Screen(210, 110), BALL);  // still drawn
        *flag = 0;
    }
}

TEST_F(Fireballs, TheMapsEdgesTurnItBack) {
    struct Case {
        float x, y, velX, velY;
        float velXAfter, velYAfter;
    } cases[] = {
        {2.0f, 200.0f, -4.0f, 0.0f, 6.0f, 0.2f},     // left: x -2
        {1250.0f, 200.0f, 4.0f, 0.0f, -6.0f, 0.2f},  // right: past 40 x 32 - 32
        {300.0f, 1.0f, 0.0f, -3.0f, 0.0f, 3.6f},     // top
        {300.0f, 447.0f, 0.0f, 3.0f, 0.0f, -3.6f},   // bottom: past 15 x 32 - 32
    };
    for (const Case& c : cases) {
        SetUp();
        Put(0, c.x, c.y, c.velX, c.velY);
        Run("", 1);
        EXPECT_FLOAT_EQ(fireballVelX[0], c.velXAfter) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(fireballVelY[0], c.velYAfter) << c.x << "," << c.y;
    }
}

TEST_F(Fireballs, CellsLeftOfAndAboveTheMapAreEmpty) {
    // What a larger map left in the grid beside the first column and row must
    // not count: the ball flies through where the map has no cells.
    for (int r = 0; r < MAP_MAX_ROWS; r++) tileMap[MAP_MAX_COLUMNS - 1][r][0] = GROUND;
    for (int c = 0; c < MAP_MAX_COLUMNS; c++) tileMap[c][MAP_MAX_ROWS - 1][0] = GROUND;
    struct Case {
        // At -33 the ball's far edge is at -1. Integer division of -1 by 32 gives 0, so a plain
        // division would take that edge for the first cell of the map.
        float x, y;
    } cases[] = {{-100.0f, 200.0f}, {200.0f, -100.0f}, {-100.0f, -100.0f}, {-33.0f, -33.0f}};
    // SetUp is not called between these cases because it would wipe the ground just laid; Put
    // renews slot 0 instead.
    for (const Case& c : cases) {
        Put(0, c.x, c.y, 0.0f, 0.0f);
        fireballVelX[0] = fireballVelY[0] = 0.0f;
        Run("", 1);
        EXPECT_EQ(fireballActive[0], 1);
        EXPECT_FLOAT_EQ(fireballX[0], c.x);
        EXPECT_FLOAT_EQ(fireballY[0], c.y);
        EXPECT_FLOAT_EQ(fireballVelX[0], c.x < 0 ? 6.0f : 0.0f);
        EXPECT_FLOAT_EQ(fireballVelY[0], c.y < 0 ? 3.6f : 0.2f);
    }
}

}  // namespace
