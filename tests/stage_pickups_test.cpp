// Pickups: the star-count rule and the extra life, star blocks and their
// bursts, flying and blue stars under pause and game over, items, the star
// switch, and the tables' limits; drawing read back from the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/pickups.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/effect_log.h"
#include "support/play_globals.h"

namespace {

// Screen() drops the alpha byte, so these opaque colours are masked with 0xFFFFFF wherever a pixel
// is compared with them.
constexpr uint32_t STAR_COLOUR = 0xFFFFD700;
constexpr uint32_t USED_BLOCK_COLOUR = 0xFF806040;
constexpr uint32_t STAR_BLOCK_COLOUR = 0xFFC0A000;

// Reads one pixel of the last drawn frame without its alpha, so a cleared spot reads 0. There is
// no bounds check: x and y must lie on the screen.
uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }

// item.png: five 32 x 32 cells, each one colour: red = 40 + 40 x cell.
int MakeItemSheet() {
    std::vector<uint32_t> pixels(160 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 160; x++)
            pixels[y * 160 + x] = 0xFF000000u | static_cast<uint32_t>(40 + 40 * (x / 32)) << 16;
    return platform::test::LoadGraphFromPixels(160, 32, pixels.data());
}

// The graphs are loaded once for the whole suite, while the play state is rebuilt for each test.
// Table-driven tests also call SetUp() themselves at the top of each case, so that no star, sound
// count or life carries over from the case before.
class Pickups : public testing::Test {
protected:
    static void SetUpTestSuite() {
        LoadLoggedEffects("stage_pickups_test");
        textureHandles[TEX_STAR] = LoadPlainGraph(16, 16, STAR_COLOUR);
        textureHandles[TEX_BLUE_STAR] = LoadPlainGraph(24, 24, 0xFF2040FF);
        textureHandles[TEX_HEART2] = LoadPlainGraph(32, 32, 0xFFFF2040);
        textureHandles[TEX_ITEM] = MakeItemSheet();
        tileGraph[106] = LoadPlainGraph(32, 32, STAR_BLOCK_COLOUR);
        tileGraph[104] = LoadPlainGraph(32, 32, USED_BLOCK_COLOUR);
    }
    static void TearDownTestSuite() { UnloadLoggedEffects(); }

    void SetUp() override {
        ResetPlayGlobals();
        seEnabled = 1;
        // These two set the slot of the difficulty in force at this moment. A case that changes
        // the difficulty afterwards has to fill the new slot itself.
        lifePerDifficulty[difficulty] = 5;
        starsPerDifficulty[difficulty] = 0;
        // Far from everything unless a case puts him somewhere.
        playerX = 1000.0f;
        playerY = 100.0f;
        // Starting values chosen to be visible when they change: landing on a block must turn
        // airborne to 0, and taking the barrier must bring the cooldown from 7 to 0.
        playerAirborne = 1;
        barrierCooldown = 7;
        // The tables are emptied through their counts alone; old entries stay in the arrays, so
        // the Add helpers write every field of the slot they take.
        starBlockCount = flyingStarCount = placedStarCount = timedStarCount = 0;
        blueStarCount = heartCount = itemCount = 0;
        ClearEffectLog();
        ClearDrawScreen();
    }

    // The state is 1 for a visible full block, 2 for a used one and 3 for a hidden one; burst is
    // the number of stars it releases. The caller must leave room in the table, as nothing is
    // checked here.
    static void AddStarBlock(int x, int y, int state, int burst) {
        int i = starBlockCount++;
        starBlockX[i] = x;
        starBlockY[i] = y;
        starBlockState[i] = state;
        starBlockBurst[i] = burst;
    }
    // Appends at the end of the table without a limit check. The position is the star's top left
    // corner in map pixels, and life is counted in frames.
    static void AddFlyingStar(float x, float y, float vx, float vy, int life) {
        int i = flyingStarCount++;
        flyingStarX[i] = x;
        flyingStarY[i] = y;
        flyingStarVelX[i] = vx;
        flyingStarVelY[i] = vy;
        flyingStarLife[i] = life;
        flyingStarActive[i] = 1;
    }
    // One game step with its drawing. Clearing first matters because a star or block that is not
    // drawn must read as 0, not as the pixels of the frame before.
    static void Frame() {
        ClearDrawScreen();
        UpdatePickupsAndFireballs();
    }
};

// ---- The star-count rule ----------------------------------------------------

TEST_F(Pickups, StarsCountTowardAnExtraLifeByDifficulty) {
    enum Kind { STAR, BLUE_STAR, HEART };
    struct Case {
        int difficulty;
        int count, life;
        Kind kind;
        int countAfter, lifeAfter;
        int heartSounds, starSounds;
    } cases[] = {
        {DIFFICULTY_EASY, 69, 5, STAR, 0, 6, 1, 1},         {DIFFICULTY_EASY, 10, 5, STAR, 11, 5, 0, 1},
        {DIFFICULTY_NORMAL, 95, 5, BLUE_STAR, 15, 6, 1, 1},  // the remainder stays
        {DIFFICULTY_HARD, 140, 5, BLUE_STAR, 10, 6, 1, 1},  {DIFFICULTY_EASY, 40, 5, BLUE_STAR, 60, 5, 0, 1},
        {DIFFICULTY_NORMAL, 0, 20, HEART, 0, 21, 1, 0},    // no cap until the HUD
        {DIFFICULTY_NORMAL, 0, 127, HEART, 0, 127, 1, 0},  // the signed byte saturates
        {DIFFICULTY_NORMAL, 99, 127, STAR, 0, 127, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        difficulty = c.difficulty;
        starsPerDifficulty[difficulty] = static_cast<uint8_t>(c.count);
        lifePerDifficulty[difficulty] = static_cast<int8_t>(c.life);
        playerX = 300.0f;
        playerY = 300.0f;
        if (c.kind == STAR) {
            placedStarCount = 1;
            placedStarX[0] = 310;
            placedStarY[0] = 340;
            placedStarActive[0] = 1;
        } else if (c.kind == BLUE_STAR) {
            paused = 1;  // it stays where it is dropped
            DropBlueStar(310.0f, 340.0f);
        } else {
            heartCount = 1;
            heartX[0] = 310;
            heartY[0] = 340;
            heartActive[0] = 1;
        }
        Frame();
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " count " << c.count << " kind " << c.kind);
        EXPECT_EQ(starsPerDifficulty[difficulty], c.countAfter);
        EXPECT_EQ(lifePerDifficulty[difficulty], c.lifeAfter);
        EXPECT_EQ(TimesEffectPlayed("heart"), c.heartSounds);
        EXPECT_EQ(TimesEffectPlayed("star"), c.starSounds);
        // Taken once: a second frame changes nothing.
        Frame();
        EXPECT_EQ(lifePerDifficulty[difficulty], c.lifeAfter);
        EXPECT_EQ(starsPerDifficulty[difficulty], c.countAfter);
    }
}

TEST_F(Pickups, EachPickupIsTakenInsideItsBoxOnly) {
    enum Kind { FLYING_STAR, HEART, ITEM };
    struct Case {
        Kind kind;
        float dx, dy;  // player minus pickup
        bool taken;
    } cases[] = {
        // A flying star: x - 28 < px < x + 12, y - 64 < py < y + 16.
        {FLYING_STAR, -27, -63, true},
        {FLYING_STAR, 11, 15, true},
        {FLYING_STAR, -28, 0, false},
        {FLYING_STAR, 12, 0, false},
        {FLYING_STAR, 0, -64, false},
        {FLYING_STAR, 0, 16, false},
        // A heart: x - 26 < px < x + 26, y - 58 < py < y + 26.
        {HEART, -25.5f, -57.5f, true},
        {HEART, 25.5f, 25.5f, true},
        {HEART, -26, 0, false},
        {HEART, 26, 0, false},
        {HEART, 0, -58, false},
        {HEART, 0, 26, false},
        // An item: x - 30 < px < x + 30, y - 64 < py < y.
        {ITEM, -29.5f, -63.5f, true},
        {ITEM, 29.5f, -0.5f, true},
        {ITEM, -30, -30, false},
        {ITEM, 30, -30, false},
        {ITEM, 0, -64, false},
        {ITEM, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        paused = 1;  // the flying star stays where it is
        int* active = nullptr;
        if (c.kind == FLYING_STAR) {
            AddFlyingStar(300.0f, 300.0f, 0.0f, 0.0f, 500);
            active = &flyingStarActive[0];
        } else if (c.kind == HEART) {
            heartCount = 1;
            heartX[0] = heartY[0] = 300;
            heartActive[0] = 1;
            active = &heartActive[0];
        } else {
            itemCount = 1;
            itemX[0] = itemY[0] = 300;
            itemKind[0] = ITEM_FIRE_POWER;
            itemActive[0] = 1;
            active = &itemActive[0];
        }
        playerX = 300.0f + c.dx;
        playerY = 300.0f + c.dy;
        Frame();
        EXPECT_EQ(*active == 0, c.taken) << c.kind << ": " << c.dx << " " << c.dy;
        if (c.kind == FLYING_STAR) {
            EXPECT_EQ(starsPerDifficulty[difficulty], c.taken ? 1 : 0);
        }
    }
}

// ---- Star blocks ---------------------------------------------------------------

TEST_F(Pickups, AUsedBlockStopsAJumpAndReleasesNothing) {
    // The burst of 40 is there to show that state 2 alone decides: a used block keeps its stars
    // whatever its burst says.
    AddStarBlock(320, 192, 2, 40);
    playerX = 320.0f;
    // His head is 20 pixels below the block's top, so 12 pixels inside the 32 pixel block, and he
    // is rising. The hit must replace the -4 with a slow fall of 0.3 and mark him airborne.
    playerY = 192.0f + 20.0f;
    playerVelY = -4.0f;
    playerAirborne = 0;
    Frame();
    EXPECT_EQ(playerVelY, 0.3f);
    EXPECT_EQ(playerAirborne, 1);
    EXPECT_EQ(flyingStarCount, 0);
    EXPECT_EQ(TimesEffectPlayed("itemblock"), 0);
    EXPECT_EQ(Screen(330, 200), USED_BLOCK_COLOUR & 0xFFFFFF);
}

TEST_F(Pickups, AHiddenBlockCarriesUnseenAndBurstsIntoAUsedOne) {
    AddStarBlock(320, 192, 3, 6);
    playerX = 330.0f;
    // His feet are at 130 + 64 = 194, 2 pixels into the block's top at 192. Landing lifts him to
    // 128 and stops his fall, yet leaves the block hidden and full for the second half of the
    // test.
    playerY = 192.0f - 62.0f;
    playerVelY = 2.0f;
    Frame();
    EXPECT_EQ(playerY, 192.0f - 64.0f);
    EXPECT_EQ(playerVelY, 0.0f);
    EXPECT_EQ(playerAirborne, 0);
    EXPECT_EQ(Screen(330, 200), 0u);  // not drawn
    // From below: it shows as used and its stars fly.
    playerX = 310.0f;
    playerY = 192.0f + 24.0f;
    playerVelY = -3.0f;
    Frame();
    EXPECT_EQ(starBlockState[0], 2);
    EXPECT_EQ(flyingStarCount, 6);
    EXPECT_EQ(TimesEffectPlayed("itemblock"), 1);
    EXPECT_EQ(playerVelY, 0.3f);
    EXPECT_EQ(Screen(330, 200), USED_BLOCK_COLOUR & 0xFFFFFF);
    // A visible block shows the star-block tile whatever its burst.
    SetUp();
    AddStarBlock(320, 192, 1, 40);
    Frame();
    EXPECT_EQ(Screen(330, 200), STAR_BLOCK_COLOUR & 0xFFFFFF);
}

TEST_F(Pickups, BurstsFanOutByTheirSize) {
    // The speeds spread evenly about 0: six stars go from -5 to 5 in steps of 2. Larger bursts fan
    // wider and live longer. The last speed is compared with a tolerance, the first exactly.
    struct Case {
        int burst;
        float firstVelX, lastVelX;
        int life;
    } cases[] = {{6, -5.0f, 5.0f, 480}, {20, -8.333333f, 8.333333f, 600}, {40, -14.0f, 14.0f, 720}};
    for (const Case& c : cases) {
        SetUp();
        paused = 1;  // the stars stay as they were made
        AddStarBlock(320, 192, 1, c.burst);
        playerX = 320.0f;
        playerY = 192.0f + 20.0f;
        playerVelY = -1.0f;
        Frame();
        ASSERT_EQ(flyingStarCount, c.burst);
        EXPECT_EQ(flyingStarVelX[0], c.firstVelX) << c.burst;
        EXPECT_NEAR(flyingStarVelX[c.burst - 1], c.lastVelX, 1e-4f) << c.burst;
        for (int i = 0; i < c.burst; i++) {
            // The 16 pixel star starts centred over the 32 pixel block, at 320 + 8, and just on
            // top of it, at 192 - 16.
            EXPECT_EQ(flyingStarX[i], 328.0f);
            EXPECT_EQ(flyingStarY[i], 176.0f);
            EXPECT_EQ(flyingStarVelY[i], -5.0f);
            EXPECT_EQ(flyingStarLife[i], c.life);
        }
    }
}

TEST_F(Pickups, ABurstIntoAFullTableAddsOnlyWhatFits) {
    // Leaves 24 free places for a burst of 40. The entries before them are inactive but still
    // counted, so the count can reach the limit with few stars in flight.
    flyingStarCount = MAX_FLYING_STARS - 24;
    for (int i = 0; i < flyingStarCount; i++) flyingStarActive[i] = 0;
    AddStarBlock(320, 192, 1, 40);
    playerX = 320.0f;
    playerY = 212.0f;
    playerVelY = -1.0f;
    Frame();
    EXPECT_EQ(flyingStarCount, MAX_FLYING_STARS);
    EXPECT_EQ(starBlockState[0], 2);
    EXPECT_EQ(TimesEffectPlayed("itemblock"), 1);
    // Another burst finds no room at all.
    AddStarBlock(320, 96, 1, 6);
    // The first hit turned his speed downward, so he has to be set rising again, 20 pixels below
    // the second block's top. That block is used up although it can release nothing.
    playerY = 116.0f;
    playerVelY = -1.0f;
    Frame();
    EXPECT_EQ(flyingStarCount, MAX_FLYING_STARS);
    EXPECT_EQ(starBlockState[1], 2);
}

TEST_F(Pickups, ABlueStarDroppedIntoAFullTableIsLost) {
    // No frame runs in this test, so the speed and life checked below are the values a blue star
    // is dropped with.
    for (int i = 0; i < MAX_BLUE_STARS; i++) DropBlueStar(10.0f * i, 0.0f);
    EXPECT_EQ(blueStarCount, MAX_BLUE_STARS);
    EXPECT_EQ(blueStarVelY[0], -0.95f);
    EXPECT_EQ(blueStarLife[0], 360);
    DropBlueStar(5.0f, 5.0f);
    EXPECT_EQ(blueStarCount, MAX_BLUE_STARS);
}

// ---- Flying and blue stars over time ---------------------------------------------

TEST_F(Pickups, PauseFreezesStarsAndTheirLifeAGameOverOnlyTheirFlight) {
    // The two kinds differ under a game over: a flying star hangs still but goes on ageing, from
    // 300 to 290 in ten frames, while a blue star keeps its 360.
    struct Case {
        int paused, gameOver;
        bool moves, flyingAges, blueAges;
    } cases[] = {{0, 0, true, true, true}, {1, 0, false, false, false}, {0, 1, false, true, false}};
    for (const Case& c : cases) {
        SetUp();
        paused = c.paused;
        gameOverState = c.gameOver;
        AddFlyingStar(300.0f, 100.0f, 2.0f, -1.0f, 300);
        DropBlueStar(200.0f, 100.0f);
        for (int i = 0; i < 10; i++) Frame();
        SCOPED_TRACE(testing::Message() << "paused " << c.paused << " game over " << c.gameOver);
        EXPECT_EQ(flyingStarX[0] != 300.0f, c.moves);
        EXPECT_EQ(blueStarY[0] != 100.0f, c.moves);
        EXPECT_EQ(flyingStarLife[0], c.flyingAges ? 290 : 300);
        EXPECT_EQ(blueStarLife[0], c.blueAges ? 350 : 360);
    }
}

TEST_F(Pickups, AFlyingStarMovesDampedAndBlinksOutAtTheEndOfItsLife) {
    AddFlyingStar(300.0f, 100.0f, 2.0f, -1.0f, 122);
    Frame();
    // The star moves by its old speed first and the speed changes afterwards. Across, 300 + 2 =
    // 302 and then 2 x 0.96; down, 100 - 1 = 99, then 0.2 of gravity is added before the damping
    // of 0.95.
    EXPECT_EQ(flyingStarX[0], 302.0f);
    EXPECT_EQ(flyingStarVelX[0], 2.0f * 0.96f);
    EXPECT_EQ(flyingStarY[0], 99.0f);
    EXPECT_EQ(flyingStarVelY[0], (-1.0f + 0.2f) * 0.95f);
    // Shown at full opacity from 120 frames left, then two frames on, two off.
    std::string seen;
    paused = 0;
    for (int i = 0; i < 6; i++) {
        // Hold it still so it stays on the same pixels.
        flyingStarX[0] = 300.0f;
        flyingStarY[0] = 100.0f;
        flyingStarVelX[0] = flyingStarVelY[0] = 0.0f;
        // Cancels the gravity of 0.2, so the speed comes out as 0. The star still rises 0.2 pixels
        // in the frame, which is why its place is set again on each pass; the sampled pixel stays
        // inside it.
        flyingStarVelY[0] = -0.2f;
        Frame();
        seen += Screen(305, 104) == (STAR_COLOUR & 0xFFFFFF) ? 'o' : '.';
    }
    // Lives 120, 119, 118, 117, 116, 115 after the counts.
    EXPECT_EQ(seen, "o..oo.");
    for (int i = 0; i < 200; i++) Frame();
    EXPECT_EQ(flyingStarActive[0], 0);
}

TEST_F(Pickups, StarsOffTheTopOrLeftOfTheMapMeetNoCells) {
    // A lookup of row -1 would read the previous column's last row, and of
    // column -1 memory before the grid: mark those places solid.
    paused = 1;
    tileMap[4][MAP_MAX_ROWS - 1][0] = 24;
    tileMap[0][2][0] = 24;
    AddFlyingStar(5 * 32 + 4.0f, -44.0f, 0.0f, 3.0f, 500);  // the floor window of row -1
    AddFlyingStar(-40.0f, 70.0f, -1.0f, 0.0f, 500);
    DropBlueStar(5 * 32 + 4.0f, -52.0f);  // the blue star's floor window of row -1
    Frame();
    EXPECT_EQ(flyingStarY[0], -44.0f);
    EXPECT_EQ(flyingStarVelY[0], 3.0f);
    EXPECT_EQ(flyingStarX[1], -40.0f);
    EXPECT_EQ(flyingStarVelX[1], -1.0f);
    EXPECT_EQ(blueStarVelY[0], -0.95f);
    // The same stars one cell further in bounce off real cells.
    SetUp();
    paused = 1;
    tileMap[5][1][0] = 24;
    AddFlyingStar(5 * 32 + 4.0f, 32 - 12.0f, 0.0f, 3.0f, 500);
    Frame();
    EXPECT_EQ(flyingStarY[0], 16.0f);
    EXPECT_EQ(flyingStarVelY[0], -3.0f);
}

TEST_F(Pickups, FlyingStarsBounceOffFloorsCeilingsAndWalls) {
    paused = 1;
    tileMap[10][10][0] = 24;
    const float h = 320.0f, l = 320.0f;
    // The solid cell covers 320 to 352 both ways, and each star starts a few pixels inside it.
    // Floor and ceiling put it flush with the edge, while the walls leave a pixel free: 303 + 16 =
    // 319 and 353. The ceiling returns a rise of 3 as a fall of only 2.
    struct Case {
        float x, y, vx, vy;
        float xAfter, yAfter, vxAfter, vyAfter;
    } cases[] = {
        {h, l - 12, 1, 3, h, l - 16, 1, -3},          // floor
        {h, l + 28, 1, -3, h, l + 32, 1, 2},          // ceiling
        {h - 8, l + 8, 2, 0, h - 17, l + 8, -2, 0},   // left wall
        {h + 28, l + 8, -2, 0, h + 33, l + 8, 2, 0},  // right wall
    };
    for (const Case& c : cases) {
        // Only the star is replaced between cases; calling SetUp() here would undo the pause and
        // the state built above.
        flyingStarCount = 0;
        AddFlyingStar(c.x, c.y, c.vx, c.vy, 500);
        Frame();
        EXPECT_EQ(flyingStarX[0], c.xAfter) << c.x << " " << c.y;
        EXPECT_EQ(flyingStarY[0], c.yAfter) << c.x << " " << c.y;
        EXPECT_EQ(flyingStarVelX[0], c.vxAfter) << c.x << " " << c.y;
        EXPECT_EQ(flyingStarVelY[0], c.vyAfter) << c.x << " " << c.y;
    }
}

// ---- Items and the star switch -------------------------------------------------

TEST_F(Pickups, ItemsGiveTheirPowerAndShowTheirOwnCell) {
    struct Case {
        int kind;
        int cell;  // -1: neither drawn nor taken
    } cases[] = {{ITEM_FIRE_POWER, 0}, {ITEM_JUMP, 2}, {ITEM_AIR, 3}, {ITEM_BARRIER, 4}, {5, -1}, {0, -1}};
    // Kinds 5 and 0 stand for unknown items: they stay active, silent and undrawn even with the
    // player on them. No kind shows cell 1 of the sheet.
    for (const Case& c : cases) {
        SetUp();
        itemCount = 1;
        itemX[0] = 200;
        itemY[0] = 200;
        itemKind[0] = c.kind;
        itemActive[0] = 1;
        Frame();
        uint32_t expected = c.cell < 0 ? 0u : static_cast<uint32_t>(40 + 40 * c.cell) << 16;
        EXPECT_EQ(Screen(216, 216), expected) << c.kind;
        // The first frame drew the item with the player far away, so the pixel read was the item's
        // own. Now his body spans y 150 to 214 and reaches the item at 200.
        playerX = 200.0f;
        playerY = 150.0f;
        Frame();
        EXPECT_EQ(itemActive[0], c.cell < 0 ? 1 : 0) << c.kind;
        EXPECT_EQ(TimesEffectPlayed("heart"), c.cell < 0 ? 0 : 1) << c.kind;
        EXPECT_EQ(hasFirePower, c.kind == ITEM_FIRE_POWER ? 1 : 0);
        EXPECT_EQ(hasJumpItem, c.kind == ITEM_JUMP ? 1 : 0);
        EXPECT_EQ(hasAirItem, c.kind == ITEM_AIR ? 1 : 0);
        EXPECT_EQ(barrierActive, c.kind == ITEM_BARRIER ? 1 : 0);
        EXPECT_EQ(barrierHits, c.kind == ITEM_BARRIER ? 3 : 0);
        EXPECT_EQ(barrierCooldown, c.kind == ITEM_BARRIER ? 0 : 7);
    }
}

TEST_F(Pickups, TheStarSwitchTicksRunsOutAndHidesItsStarsForGood) {
    timedStarCount = 1;
    timedStarX[0] = 200;
    timedStarY[0] = 200;
    timedStarActive[0] = 1;
    Frame();
    EXPECT_EQ(Screen(205, 205), 0u);  // idle: hidden
    starSwitchState = 1;
    starSwitchTimer = 300;
    std::vector<int> ticks;
    for (int frame = 1; frame <= 300; frame++) {
        int before = TimesEffectPlayed("switchcount");
        // Read before the frame, as the frame itself counts the timer down; the list below
        // therefore holds the value each tick started from.
        int timer = starSwitchTimer;
        Frame();
        if (TimesEffectPlayed("switchcount") > before) ticks.push_back(timer);
        if (frame == 1) {
            EXPECT_EQ(Screen(205, 205), STAR_COLOUR & 0xFFFFFF);
        }
    }
    // A tick sounds every 60 frames down to 120 and every 15 after that. The first comes at once,
    // at 300, and none at 0.
    EXPECT_EQ(ticks, (std::vector<int>{300, 240, 180, 120, 105, 90, 75, 60, 45, 30, 15}));
    EXPECT_EQ(starSwitchState, 2);
    Frame();
    EXPECT_EQ(Screen(205, 205), 0u);
    playerX = 200.0f;
    playerY = 150.0f;
    Frame();
    // In state 2 the star can't be taken although he stands on it and it is still marked active;
    // it is the switch state that keeps it out of play.
    EXPECT_EQ(timedStarActive[0], 1);
    // While it runs, a pause keeps the timed stars out of reach.
    starSwitchState = 1;
    starSwitchTimer = 200;
    paused = 1;
    Frame();
    EXPECT_EQ(timedStarActive[0], 1);
    EXPECT_EQ(starSwitchTimer, 200);
    paused = 0;
    Frame();
    EXPECT_EQ(timedStarActive[0], 0);
}

}  // namespace
