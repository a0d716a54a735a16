// The enemy routine: route followers of kinds 1, 4 and 5 on their markers,
// the player-damage rule and its variants, the gating by pause and banners,
// the fireball knock of kind 4, and the sprites read back from the back buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

// One follower table seen through pointers, so one case can run on every kind.
struct FollowerTable {
    // Row order matters: Table maps kind 1 to row 0, kind 4 to row 1 and any other value to row 2,
    // so a new row needs a change there too.
    int kind;
    // These point at the game's own global arrays, so a write through them changes what
    // UpdateEnemies sees. For kinds 1 and 5 present is the alive flag, while for kind 4 it is the
    // state, which also takes knocked and gone values.
    int *x, *y, *velX, *velY, *direction, *speed, *frame, *animTimer, *present;
    // A pointer rather than a copy, because Spawn raises the live count and the routine must see
    // the new follower.
    int* count;
};

const FollowerTable FOLLOWERS[] = {
    {1, enemy1X, enemy1Y, enemy1VelX, enemy1VelY, enemy1Direction, enemy1Speed, enemy1Frame, enemy1AnimTimer,
     enemy1Alive, &enemy1Count},
    {4, enemy4X, enemy4Y, enemy4VelX, enemy4VelY, enemy4Direction, enemy4Speed, enemy4Frame, enemy4AnimTimer,
     enemy4State, &enemy4Count},
    {5, enemy5X, enemy5Y, enemy5VelX, enemy5VelY, enemy5Direction, enemy5Speed, enemy5Frame, enemy5AnimTimer,
     enemy5Alive, &enemy5Count},
};

const FollowerTable& Table(int kind) { return FOLLOWERS[kind == 1 ? 0 : kind == 4 ? 1 : 2]; }

// Sheet of four 32 x 32 cells: red 255, green by cell, blue by the x inside
// the cell, so the cell, the mirroring and the tint all show in one pixel.
uint32_t SheetPixel(int cell, int i) {
    // Cell 2 at i = 31, for example, gives green 140 and blue 248. Blue runs 0 to 248 from left to
    // right, so a corner pixel tells mirrored from unmirrored.
    return 0xFF000000u | 255u << 16 | static_cast<uint32_t>(40 + 50 * cell) << 8 | static_cast<uint32_t>(i * 8);
}

int MakeSheet() {
    std::vector<uint32_t> pixels(128 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 128; x++) pixels[y * 128 + x] = SheetPixel(x / 32, x % 32);
    return platform::test::LoadGraphFromPixels(128, 32, pixels.data());
}

// The alpha byte is dropped, so expected values built by SheetPixel need the same mask, while
// those from Reddened carry no alpha and compare directly.
uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }
// Keeps both ends exact: 255 * 255 gives 255 and 0 gives 0. In between, 40 * 63 = 2520 gives 10.
int Div255(int x) { return (x + 255) >> 8; }
// A sheet pixel as SetDrawBright(255, 63, 63) leaves it.
uint32_t Reddened(uint32_t argb) {
    // Red stays 255 because it is scaled by 255. SheetPixel(0, 31), with green 40 and blue 248,
    // becomes green 10 and blue 62.
    return 0xFFu << 16 | static_cast<uint32_t>(Div255(static_cast<int>(argb >> 8 & 0xFF) * 63)) << 8 |
           static_cast<uint32_t>(Div255(static_cast<int>(argb & 0xFF) * 63));
}

class Enemies : public EnemyWorld {
protected:
    // Many tests call this again inside their loops to start each case afresh, so it has to stand
    // being run several times without a TearDown between.
    void SetUp() override {
        EnemyWorld::SetUp();
        mapHeight = 15;
        playerX = playerY = 5000.0f;  // far from everything
        maxFireballs = 8;
        // The handle is static and made once, on the first SetUp. Zero means not loaded yet.
        if (sheet == 0) sheet = MakeSheet();
        // One sheet for all three kinds lets the same pixel expectation hold whichever kind is
        // drawn.
        textureHandles[TEX_ENEMY1] = textureHandles[TEX_ENEMY4] = textureHandles[TEX_ENEMY5] = sheet;
    }
    void TearDown() override {
        textureHandles[TEX_ENEMY1] = textureHandles[TEX_ENEMY4] = textureHandles[TEX_ENEMY5] = 0;
        // The first route test writes solid tiles into this layer, and they would otherwise stay
        // in the global map for later tests.
        for (int x = 0; x < MAP_MAX_COLUMNS; x++)
            for (int y = 0; y < 20; y++) tileMap[x][y][0] = 0;
    }

    // A follower with the stage loader's spawn values.
    static int Spawn(int kind, int x, int y) {
        // Appends at the current count and returns that slot. Velocity starts at zero, yet the
        // follower moves 2 px in its first frame, as the tests count on, so direction and speed
        // are what set it going.
        const FollowerTable& t = Table(kind);
        int i = (*t.count)++;
        t.x[i] = x;
        t.y[i] = y;
        t.velX[i] = t.velY[i] = 0;
        t.direction[i] = DIR_RIGHT;
        t.speed[i] = 2;
        t.frame[i] = t.animTimer[i] = 0;
        t.present[i] = 1;
        return i;
    }
    static void Marker(int x, int y, int code) {
        // Coordinates are in pixels, and the tests place markers where the follower's steps land
        // exactly.
        int m = routeMarkerCount++;
        routeMarkerX[m] = x;
        routeMarkerY[m] = y;
        routeMarkerCode[m] = code;
    }
    // Runs n frames of the routine; the back buffer holds the last one alone.
    static void Frames(int n) {
        for (int f = 0; f < n; f++) {
            // Clearing before the last frame only is enough, since it wipes what the earlier
            // frames drew. Without it a moved sprite would leave its old image behind and pixel
            // checks could read that.
            if (f == n - 1) ClearDrawScreen();
            UpdateEnemies();
        }
    }
    static int sheet;
};
int Enemies::sheet = 0;

// ---- Routes ---------------------------------------------------------------

TEST_F(Enemies, WithoutMarkersAFollowerWalksRightForGoodThroughWallsAndOffTheMap) {
    for (int kind : {1, 4, 5}) {
        SetUp();
        const FollowerTable& t = Table(kind);
        int i = Spawn(kind, 64, 96);
        // Row 3 is the follower's own row, 96 / 32, and columns 3 to 39 cover x from 96 to 1279,
        // so it meets ground right after its start and up to the map's edge.
        for (int column = 3; column < 40; column++) tileMap[column][3][0] = 24;  // solid ground in its way
        Frames(700);
        EXPECT_EQ(t.x[i], 64 + 2 * 700) << kind;  // 1464, past the map's 1280
        EXPECT_EQ(t.y[i], 96) << kind;
        EXPECT_EQ(t.present[i], 1) << kind;
    }
}

TEST_F(Enemies, MarkersTurnReSpeedAndStopAFollowerExactlyOnTheirCells) {
    for (int kind : {1, 4, 5}) {
        SetUp();
        const FollowerTable& t = Table(kind);
        int i = Spawn(kind, 0, 64);
        // The distances fit the speeds: 64 px at 2 px a frame is 32 frames, then 160 px at 32 px a
        // frame is 5. A marker off that grid would be stepped over.
        Marker(64, 64, MARKER_SPEED_32);
        Marker(64 + 5 * 32, 64, MARKER_TURN_DOWN);
        Marker(224, 64 + 3 * 32, MARKER_STOP);
        Frames(32);  // 2 px a frame up to the speed marker
        EXPECT_EQ(t.x[i], 64) << kind;
        Frames(1);  // from the marker's own frame on: 32 px a frame
        EXPECT_EQ(t.x[i], 96) << kind;
        Frames(4);
        EXPECT_EQ(t.x[i], 224) << kind;  // on the turn marker, not past it
        Frames(1);
        EXPECT_EQ(t.x[i], 224) << kind;
        EXPECT_EQ(t.y[i], 96) << kind;
        Frames(2);
        EXPECT_EQ(t.y[i], 160) << kind;  // on the stop marker
        // A long wait shows that the stop lasts and that standing on the marker does not start it
        // again.
        Frames(300);
        EXPECT_EQ(t.x[i], 224) << kind;
        EXPECT_EQ(t.y[i], 160) << kind;
        EXPECT_EQ(t.speed[i], 0) << kind;
    }
}

TEST_F(Enemies, AFollowerFarBeyondEveryMapStopsInsteadOfOverflowing) {
    // One more step of 32 from here would overflow a signed int, which is undefined behaviour in
    // C++, so the follower has to stay where it is.
    int far = Spawn(1, INT_MAX - 1, 0);
    int near = Spawn(1, -40000, 0);  // off the map but nowhere near the limit
    enemy1Direction[far] = DIR_RIGHT;
    enemy1Speed[far] = 32;
    Frames(3);
    EXPECT_EQ(enemy1X[far], INT_MAX - 1);
    EXPECT_EQ(enemy1X[near], -40000 + 6);
}

// ---- The damage rule ---------------------------------------------------------

TEST_F(Enemies, TheDamageRuleByInvincibilityAndBarrier) {
    struct Touch {
        int life, hits, cooldown, barrier, invincible;
    };
    struct Case {
        const char* what;
        int invincible, barrier, hits, cooldown;
        std::vector<Touch> after;  // the state after each touch, cooldowns run out in between
    } cases[] = {
        {"invincible", 1, 0, 0, 0, {{6, 0, 0, 0, 1}}},
        {"open", 0, 0, 0, 0, {{5, 0, 0, 0, 1}}},
        {"barrier of 3",
         0,
         1,
         3,
         0,
         {{6, 2, 120, 1, 0}, {6, 1, 120, 1, 0}, {6, 0, 45, 1, 0}, {6, -1, 0, 0, 0}, {5, -1, 0, 0, 1}}},
        {"barrier cooling down", 0, 1, 2, 30, {{6, 2, 30, 1, 0}}},
    };
    for (const Case& c : cases) {
        SetUp();
        playerInvincible = c.invincible;
        barrierActive = c.barrier;
        barrierHits = c.hits;
        barrierCooldown = c.cooldown;
        for (size_t k = 0; k < c.after.size(); k++) {
            ApplyDamageRule();
            const Touch& t = c.after[k];
            EXPECT_EQ(lifePerDifficulty[difficulty], t.life) << c.what << " touch " << k;
            EXPECT_EQ(barrierHits, t.hits) << c.what << " touch " << k;
            EXPECT_EQ(barrierCooldown, t.cooldown) << c.what << " touch " << k;
            EXPECT_EQ(barrierActive, t.barrier) << c.what << " touch " << k;
            EXPECT_EQ(playerInvincible, t.invincible) << c.what << " touch " << k;
            if (t.invincible == 1 && c.invincible == 0) {
                EXPECT_EQ(playerInvincibleTimer, 120) << c.what;
            }
            if (c.cooldown == 0) barrierCooldown = 0;  // the player's step counts it down meanwhile
        }
    }
}

TEST_F(Enemies, TouchesInOneFrameCostOneLifeAndTheBarrierOnlyOneHit) {
    // A kind-1 and a kind-4 follower on the player, plus a kind-1 beside them.
    struct Case {
        int barrier, hits;
        int life, hitsAfter;
    } cases[] = {{0, 0, 5, 0}, {1, 3, 6, 2}};
    for (const Case& c : cases) {
        SetUp();
        barrierActive = c.barrier;
        barrierHits = c.hits;
        // After their 2 px step the followers stand at x 202, 212 and 192, all within the touch
        // box. The first touch leaves the player invincible, or the barrier cooling down, and that
        // shields him from the others.
        playerX = 200.0f;
        playerY = 170.0f;
        Spawn(1, 200, 200);
        Spawn(4, 210, 210);
        Spawn(1, 190, 190);
        Frames(1);
        EXPECT_EQ(lifePerDifficulty[difficulty], c.life) << c.barrier;
        EXPECT_EQ(barrierHits, c.hitsAfter) << c.barrier;
    }
}

TEST_F(Enemies, TheTouchBoxIncludesItsEdges) {
    struct Case {
        float dx, dy;
        bool hurts;
    } cases[] = {{-24, -56, true},  {24, 24, true},     {-24.5f, 0, false},
                 {24.5f, 0, false}, {0, -56.5f, false}, {0, 24.5f, false}};
    for (const Case& c : cases) {
        SetUp();
        Spawn(1, 300, 300);
        enemy1Speed[0] = 0;
        playerX = 300 + c.dx;
        playerY = 300 + c.dy;
        Frames(1);
        EXPECT_EQ(lifePerDifficulty[difficulty], c.hurts ? 5 : 6) << c.dx << "," << c.dy;
    }
}

TEST_F(Enemies, TheCatcherHoldsThePlayerOnceAndOnlyWithoutBarrier) {
    // Being caught costs a life, sets the press count to 1 and gives a timer of 240, twice that of
    // a plain touch. With a barrier up the touch only uses a hit, 3 to 2, and does not catch.
    struct Case {
        const char* what;
        int barrier, hits, caught, presses, invincible;
        int life, caughtAfter, pressesAfter, timer, hitsAfter;
    } cases[] = {
        {"open", 0, 0, 0, 0, 0, 5, 1, 1, 240, 0},
        {"barrier up", 1, 3, 0, 0, 0, 6, 0, 0, 0, 2},
        {"already caught", 0, 0, 1, 4, 1, 6, 1, 4, 0, 0},
        {"just freed, still invincible", 0, 0, 0, 0, 1, 6, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        barrierActive = c.barrier;
        barrierHits = c.hits;
        playerCaught = c.caught;
        escapePressCount = c.presses;
        playerInvincible = c.invincible;
        playerX = 200.0f;
        playerY = 170.0f;
        // Starts 2 px short so that its step brings it to x 200, the value checked below.
        int i = Spawn(5, 198, 200);
        Frames(1);
        EXPECT_EQ(lifePerDifficulty[difficulty], c.life) << c.what;
        EXPECT_EQ(playerCaught, c.caughtAfter) << c.what;
        EXPECT_EQ(escapePressCount, c.pressesAfter) << c.what;
        EXPECT_EQ(playerInvincibleTimer, c.timer) << c.what;
        EXPECT_EQ(barrierHits, c.hitsAfter) << c.what;
        EXPECT_EQ(enemy5X[i], 200) << c.what;  // it goes on along its route
    }
}

TEST_F(Enemies, DamageAndCatchPlayTheDamageSoundOnlyWithEffectsOn) {
    std::vector<archive::Entry> entries = {{"sound/statusdown.mp3", {'d'}}};
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    // The process id keeps test processes running at the same time from writing the same archive.
    std::string path = testing::TempDir() + "stage_enemies_test-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, entries, key, &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    // The key must be the one the archive was written with, widened character by character for the
    // wide-string call.
    SetDXArchiveKeyString(std::wstring(key.begin(), key.end()).c_str());
    soundHandles[SOUND_DAMAGE] = LoadSoundMem(soundFiles[SOUND_DAMAGE], soundVoices[SOUND_DAMAGE]);
    int played = 0;
    // The sink captures a local by reference, so it must be removed before the test returns.
    platform::test::SetLogSink([&](const std::string& line) {
        if (line == "play data/sound/statusdown.mp3 back") played++;
    });
    for (int kind : {1, 5}) {
        for (int effects : {1, 0}) {
            SetUp();
            seEnabled = effects;
            played = 0;
            playerX = 200.0f;
            playerY = 170.0f;
            Spawn(kind, 200, 200);
            // The follower is still on the player in the second frame, but the first touch has
            // left him invincible, so one sound is expected, not two.
            Frames(2);
            EXPECT_EQ(played, effects) << kind;
        }
    }
    platform::test::SetLogSink(nullptr);
    platform::test::SetArchivePath("");
    // TearDown resets only the texture handles, so this one is cleared here.
    soundHandles[SOUND_DAMAGE] = 0;
}

// ---- Gating ------------------------------------------------------------------

TEST_F(Enemies, PauseFreezesKindsOneAndFiveWhileKindFourWalksInPlace) {
    for (int kind : {1, 4, 5}) {
        SetUp();
        paused = 1;
        playerX = 0.0f;  // on its left: kind 4 is drawn unmirrored
        const FollowerTable& t = Table(kind);
        int i = Spawn(kind, 64, 64);
        Frames(13);
        EXPECT_EQ(t.x[i], 64) << kind;
        EXPECT_EQ(t.frame[i], kind == 4 ? 2 : 0) << kind;
        // The corner's green tells the cell: 140 for kind 4 in cell 2, 40 for the others still in
        // cell 0. Blue 0 shows that the sprite is not mirrored.
        EXPECT_EQ(Screen(64, 64), SheetPixel(t.frame[i], 0) & 0xFFFFFF) << kind;  // drawn all the same
    }
}

TEST_F(Enemies, DuringTheClearBannerOnlyKindOneHurts) {
    for (int state : {CLEAR_DESCENDING, CLEAR_HOLDING}) {
        for (int kind : {1, 4, 5}) {
            SetUp();
            clearState = state;
            playerX = 200.0f;
            playerY = 170.0f;
            Spawn(kind, 200, 200);
            Frames(1);
            EXPECT_EQ(lifePerDifficulty[difficulty], kind == 1 ? 5 : 6) << kind << " in " << state;
            // Life alone would not show everything for kind 5, which must not catch the player
            // during the banner either.
            EXPECT_EQ(playerCaught, 0);
        }
    }
    // Kind 1 spares him while paused and in a game over.
    for (int* flag : {&paused, &gameOverState}) {
        SetUp();
        *flag = 1;
        playerX = 200.0f;
        playerY = 170.0f;
        Spawn(1, 200, 200);
        Frames(1);
        EXPECT_EQ(lifePerDifficulty[difficulty], 6);
    }
}

// ---- Kind 4 and fireballs --------------------------------------------------------

TEST_F(Enemies, AFireballKnocksKindFourAwayAndItIsDrawnTwiceInThatFrame) {
    int i = Spawn(4, 100, 200);
    Spawn(5, 400, 100);  // drawn after it, in normal colours
    // A slot other than the first, so the search has to go past inactive ones.
    fireballActive[3] = 1;
    fireballX[3] = 110.0f;
    fireballY[3] = 190.0f;
    fireballVelX[3] = 6.0f;
    Frames(1);
    EXPECT_EQ(enemy4State[i], ENEMY4_KNOCKED_RIGHT);
    // The knock moves it twice in this one frame, by 9 right and 6 up each time: 100 to 109 to
    // 118, and 200 to 194 to 188.
    EXPECT_EQ(enemy4X[i], 118);
    EXPECT_EQ(enemy4Y[i], 188);
    EXPECT_EQ(enemy4VelY[i], -5);
    EXPECT_EQ(fireballActive[3], 0);
    // Normal at (109, 194) where the red one at (118, 188) does not cover it,
    // mirrored (moving right); red over it elsewhere.
    EXPECT_EQ(Screen(109, 224), SheetPixel(0, 31) & 0xFFFFFF);
    // The red copy spans x 118 to 149 and y 188 to 219. Mirrored, its right edge shows the sheet's
    // column 0 and its left edge column 31. The normal copy was read at y 224, just below it.
    EXPECT_EQ(Screen(149, 188), Reddened(SheetPixel(0, 0)));
    EXPECT_EQ(Screen(118, 188), Reddened(SheetPixel(0, 31)));
    // Kind 5 has stepped from 400 to 402. SetDrawBright stays in force until changed, so a tint
    // not reset after the knocked follower would show here.
    EXPECT_EQ(Screen(402, 100), SheetPixel(0, 0) & 0xFFFFFF);
    // It rises 5, 4, 3 ... and leaves the map for good.
    Frames(1);
    EXPECT_EQ(enemy4Y[i], 183);
    Frames(60);
    EXPECT_EQ(enemy4State[i], ENEMY4_GONE);
    // A gone follower must no longer be moved, so its x has to hold still from here on.
    int goneAt = enemy4X[i];
    Frames(1);
    EXPECT_EQ(enemy4X[i], goneAt);
}

TEST_F(Enemies, TheSideOfTheKnockIsTheLastFireballsAndZeroSpeedKnocksLeft) {
    // The knock speed is 9 whatever the fireball's own speed; only the sign of that speed chooses
    // the side.
    struct Case {
        std::vector<float> speeds;  // fireballs in slots 0, 1, ... all inside the box
        int state, velX;
    } cases[] = {
        {{0.0f}, ENEMY4_KNOCKED_LEFT, -9},
        {{-3.0f}, ENEMY4_KNOCKED_LEFT, -9},
        {{-3.0f, 4.0f}, ENEMY4_KNOCKED_RIGHT, 9},
        {{4.0f, -3.0f}, ENEMY4_KNOCKED_LEFT, -9},
    };
    for (const Case& c : cases) {
        SetUp();
        int i = Spawn(4, 300, 200);
        for (size_t j = 0; j < c.speeds.size(); j++) {
            fireballActive[j] = 1;
            // Puts the first fireball left and the second right, half a pixel inside the limit of
            // 28. Offsets count from the spawn position, so the box is tested before the follower
            // takes its step.
            fireballX[j] = 300.0f + 27.5f * (j == 0 ? -1 : 1);
            fireballY[j] = 200.0f - 27.5f;
            fireballVelX[j] = c.speeds[j];
        }
        Frames(1);
        EXPECT_EQ(enemy4State[i], c.state) << c.speeds.size();
        EXPECT_EQ(enemy4VelX[i], c.velX) << c.speeds.size();
        // Each fireball in the box is used up, including those after the one that first knocked
        // the follower.
        for (size_t j = 0; j < c.speeds.size(); j++) EXPECT_EQ(fireballActive[j], 0) << j;
    }
    // The box is open at its edges, and slots past maxFireballs are not looked at.
    for (float dx : {28.0f, -28.0f}) {
        SetUp();
        int i = Spawn(4, 300, 200);
        fireballActive[0] = 1;
        fireballX[0] = 300.0f + dx;
        fireballY[0] = 200.0f;
        // This one sits right on the follower, and only the limit of 6, which leaves slots 0 to 5,
        // keeps it from knocking. The limit is set after SetUp, which puts it back to 8.
        fireballActive[6] = 1;
        fireballX[6] = 300.0f;
        fireballY[6] = 200.0f;
        maxFireballs = 6;
        Frames(1);
        EXPECT_EQ(enemy4State[i], ENEMY4_ALIVE) << dx;
    }
}

TEST_F(Enemies, AStoppedKindFourFacesThePlayerAndAWalkingOneItsWay) {
    // A player at exactly the same x leaves a stopped follower unmirrored. One walking up has no
    // sideways motion and is expected mirrored with the player on its right, while left and right
    // walkers ignore where he is.
    struct Case {
        int direction, speed;
        float player;
        bool mirrored;
    } cases[] = {
        {DIR_RIGHT, 0, 299.0f, false}, {DIR_RIGHT, 0, 300.0f, false}, {DIR_RIGHT, 0, 301.0f, true},
        {DIR_UP, 2, 400.0f, true},     {DIR_LEFT, 2, 400.0f, false},  {DIR_RIGHT, 2, 100.0f, true},
    };
    for (const Case& c : cases) {
        SetUp();
        int i = Spawn(4, 300, 96);
        enemy4Direction[i] = c.direction;
        enemy4Speed[i] = c.speed;
        playerX = c.player;
        playerY = 400.0f;
        Frames(1);
        // Read after the frame, because a walking follower has already moved 2 px from its spawn
        // point.
        int left = enemy4X[i], top = enemy4Y[i];
        EXPECT_EQ(Screen(left, top), SheetPixel(0, c.mirrored ? 31 : 0) & 0xFFFFFF) << c.direction << " " << c.player;
    }
}

}  // namespace
