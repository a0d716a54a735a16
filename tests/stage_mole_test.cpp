// The mole with the bosses' shared rules as it uses them: wake-up and its
// music, fireballs and stomps, the hurt flash, the phases on the shown ratio,
// the throws, the dives and where it comes up again, its defeat, and the
// twice-run fade-out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "stage/assets.h"
#include "stage/boss_rules.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/mole.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"

namespace {

// The arena is 640 x 480 px. The mole's top position is 96 px above its home, at y 288.
constexpr int MAP_COLUMNS = 20, MAP_ROWS = 15;
constexpr int HOME_Y = 384, TOP_Y = HOME_Y - 96;
constexpr int BELOW_MAP = (MAP_ROWS + 4) * 32;  // 608: the mole is under the arena past this

// The mole's sheet: four 128 x 256 cells, red by cell.
uint32_t MoleRgb(int cell) { return static_cast<uint32_t>(60 + 40 * cell) << 16 | 100u << 8 | 150u; }

// Each cell has its own red value (60, 100, 140, 180), so reading back one screen pixel tells
// which cell was drawn. Alpha is full, which leaves blending to the draw mode.
int MakeMoleSheet() {
    std::vector<uint32_t> pixels(512 * 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 512; x++) pixels[y * 512 + x] = 0xFF000000u | MoleRgb(x / 128);
    return platform::test::LoadGraphFromPixels(512, 256, pixels.data());
}

// Masks off the top byte, so the result compares directly with MoleRgb.
uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }
// Divides by 255 approximately, using a shift. Full values survive: 255 * 255 gives 255, and 255 *
// 127 gives 127.
int Div255(int x) { return (x + 255) >> 8; }
// An opaque pixel drawn inverted at blend 127 over black.
uint32_t InvertedAt127(uint32_t rgb) {
    // For cell 1 the red is 100: inverted 155, times 127 is 19685, which Div255 brings to 77.
    // Green is the same and blue 150 becomes 53. Expected and drawn colours are compared exactly,
    // so the rounding here has to match the renderer's.
    uint32_t out = 0;
    int coverage = Div255(255 * 127);
    for (int shift : {16, 8, 0}) {
        int inverted = 255 - static_cast<int>(rgb >> shift & 0xFF);
        out |= static_cast<uint32_t>(Div255(inverted * coverage)) << shift;
    }
    return out;
}

// Adding up the flags works because an active hammer is marked with exactly 1.
int HammersInFlight() {
    int n = 0;
    for (int i = 0; i < BOSS1_HAMMERS; i++) n += boss1ShotActive[i];
    return n;
}

// Every music and effect the bosses play, a few bytes each, with every start
// and stop logged.
std::vector<std::string> soundLog;
// Returns void because the ASSERT macros need it; a failed one leaves this helper but not the test
// that called it. Each test that calls it ends with UnloadBossSounds, since the handles, the
// archive path and the log sink are global.
void LoadBossSounds() {
    std::vector<archive::Entry> entries;
    for (const wchar_t* file : bgmFiles) {
        std::wstring wide(file);
        // Skips the five characters of "data/": the archive stores names without that folder,
        // while the game loads them and the log prints them with it.
        entries.push_back({std::string(wide.begin() + 5, wide.end()), {'m'}});
    }
    entries.push_back({"sound/hammer.mp3", {'h'}});
    entries.push_back({"sound/statusdown.mp3", {'d'}});
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    std::string path = testing::TempDir() + "stage_bosses_test-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, entries, key, &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    SetDXArchiveKeyString(std::wstring(key.begin(), key.end()).c_str());
    for (int i = 0; i < BGM_COUNT; i++) bgmHandles[i] = LoadSoundMem(bgmFiles[i], 1);
    soundHandles[SOUND_HAMMER] = LoadSoundMem(soundFiles[SOUND_HAMMER], soundVoices[SOUND_HAMMER]);
    // The second voice is a duplicate of the first handle, so the hammer sound has to be loaded
    // before it.
    hammerVoice2 = DuplicateSoundMem(soundHandles[SOUND_HAMMER]);
    soundHandles[SOUND_DAMAGE] = LoadSoundMem(soundFiles[SOUND_DAMAGE], soundVoices[SOUND_DAMAGE]);
    // The log is emptied and the sink set after the loading, and the sink passes on just plays and
    // stops, so tests can compare the whole log.
    soundLog.clear();
    platform::test::SetLogSink([](const std::string& line) {
        if (line.rfind("play ", 0) == 0 || line.rfind("stop ", 0) == 0) soundLog.push_back(line);
    });
}

// The sink goes first, so nothing that follows is logged. The zeroed handles keep later tests from
// using sounds of an archive that is no longer set.
void UnloadBossSounds() {
    platform::test::SetLogSink(nullptr);
    platform::test::SetArchivePath("");
    for (int i = 0; i < BGM_COUNT; i++) bgmHandles[i] = 0;
    soundHandles[SOUND_HAMMER] = soundHandles[SOUND_DAMAGE] = hammerVoice2 = 0;
}

// The mole's state lives in globals, so SetUp writes all of its starting values. Tests with a
// table of cases call it again for each case, and a new global that a case changes should be reset
// there too.
class Mole : public EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        mapWidth = MAP_COLUMNS;
        mapHeight = MAP_ROWS;
        fmfLayerSize = MAP_COLUMNS * MAP_ROWS;
        // Clears all three layers, 900 bytes, so that markers set by an earlier case do not steer
        // the mole.
        std::memset(fmfBuffer, 0, 3 * fmfLayerSize);
        FarPlayer();
        maxFireballs = 8;
        // UpdateBosses runs the other bosses as well; switched off, they cannot touch the player,
        // the fireballs or the log.
        boss2Active = boss3Active = boss4Active = 0;
        boss1Active = 1;
        boss1State = MOLE_ASLEEP;
        boss1X = 320;
        boss1Y = boss1HomeY = HOME_Y;
        boss1Hp = boss1HpMax = boss1HpShown = 300;
        boss1HpRatio = 1.0f;
        boss1Hurt = boss1HurtTimer = boss1Frame = 0;
        for (int i = 0; i < BOSS1_HAMMERS; i++) boss1ShotActive[i] = 0;
        // Made once and kept across tests in the static member. TearDown clears the texture slot
        // but leaves the sheet loaded for the next test.
        if (sheet == 0) sheet = MakeMoleSheet();
        textureHandles[TEX_BOSS1] = sheet;
    }
    void TearDown() override { textureHandles[TEX_BOSS1] = 0; }

    // Far outside the mole's 200-pixel box, so it neither wakes nor dives for him.
    static void FarPlayer() {
        // From the mole's start the horizontal distance is |40 - 320 - 48| = 328, well over 200.
        playerX = 40.0f;
        playerY = 40.0f;
    }
    // The frame counter goes up before the throws are decided: from frame 9, the next call is
    // frame 10 and throws.
    static void AtTheTop(int frame) {
        boss1State = MOLE_ATTACKING;
        boss1Y = TOP_Y;
        boss1Frame = frame;
    }
    static void Calls(int n) {
        for (int k = 0; k < n; k++) UpdateBosses();
    }
    static void Fireball(int slot, float x, float y) {
        fireballActive[slot] = 1;
        fireballX[slot] = x;
        fireballY[slot] = y;
    }
    // Zero means not made yet.
    static int sheet;
};
int Mole::sheet = 0;

// ---- Wake-up -----------------------------------------------------------------

TEST_F(Mole, ItWakesInsideItsBoxAndRisesInTheSameCall) {
    // Its box: |playerX - x - 48| < 200 and |playerY - y - 48| < 200.
    struct Case {
        float dx, dy;
        int paused;
        bool wakes;
    } cases[] = {{48 + 199.5f, 48, 0, true},
                 {48 + 200, 48, 0, false},
                 {48, 48 - 199.5f, 0, true},
                 {48, 48 + 200, 0, false},
                 {48, 48, 1, false}};
    for (const Case& c : cases) {
        SetUp();
        paused = c.paused;
        playerX = boss1X + c.dx;
        playerY = boss1Y + c.dy;
        Calls(1);
        EXPECT_EQ(boss1State, c.wakes ? MOLE_RISING : MOLE_ASLEEP) << c.dx << "," << c.dy;
        EXPECT_EQ(boss1Y, c.wakes ? HOME_Y - 4 : HOME_Y) << c.dx << "," << c.dy;
        EXPECT_EQ(cameraFollow, 1);  // the mole's arena is the whole map
    }
}

TEST_F(Mole, WakingSwitchesToTheBossTuneOnlyWithMusicOn) {
    LoadBossSounds();
    for (int music : {1, 0}) {
        SetUp();
        bgmEnabled = static_cast<uint8_t>(music);
        soundLog.clear();
        playerX = boss1X + 48.0f;
        playerY = boss1Y;
        // Three calls, yet the expected log holds a single switch: the tune changes at the moment
        // of waking and not again while the mole is up. All four stage tunes are stopped,
        // whichever was playing.
        Calls(3);
        std::vector<std::string> expected;
        if (music == 1) {
            expected = {"stop data/bgm/stage1.mp3", "stop data/bgm/stage2.mp3", "stop data/bgm/stage3.mp3",
                        "stop data/bgm/stage4.mp3", "play data/bgm/boss.mp3 loop"};
        }
        EXPECT_EQ(soundLog, expected) << music;
    }
    UnloadBossSounds();
}

// ---- Fireballs and stomps ----------------------------------------------------------

TEST_F(Mole, FireballsVanishInItsBoxAndHurtItOnlyAwake) {
    // Each fireball costs 15 hit points and two land, hence 30. Being hurt protects the mole from
    // stomps but not from fireballs, and a sleeping mole swallows them without loss.
    struct Case {
        const char* what;
        int state, hurt;
        int hpLost;
    } cases[] = {
        {"asleep", MOLE_ASLEEP, 0, 0},
        {"rising", MOLE_RISING, 0, 30},
        {"hurt and sinking", MOLE_SINKING, 1, 30},
        {"diving", MOLE_DIVING, 0, 30},
    };
    for (const Case& c : cases) {
        SetUp();
        boss1State = c.state;
        boss1Hurt = c.hurt;
        boss1HurtTimer = c.hurt ? 60 : 0;
        paused = 1;  // it stands still where it is; fireballs count all the same
        // The box: x in (x - 16, x + 112), y in (y - 24, y + 96), both open.
        Fireball(0, boss1X - 15.5f, boss1Y - 23.5f);
        // Slots 0 and 5 lie half a pixel inside opposite corners. Slots 1 and 2 lie exactly on an
        // edge, which does not count as a hit.
        Fireball(5, boss1X + 111.5f, boss1Y + 95.5f);
        Fireball(1, boss1X - 16.0f, boss1Y);
        Fireball(2, boss1X, boss1Y + 96.0f);
        Calls(1);
        EXPECT_EQ(boss1Hp, 300 - c.hpLost) << c.what;
        EXPECT_EQ(fireballActive[0] + fireballActive[5], 0) << c.what;
        EXPECT_EQ(fireballActive[1] + fireballActive[2], 2) << c.what;
    }
}

TEST_F(Mole, AStompAtTheTopCosts50AndTheMoleGoesOnAttacking) {
    for (int standingStill : {0, 1}) {
        // Also restores the 300 hit points, so both rounds expect 250.
        SetUp();
        AtTheTop(5);
        paused = standingStill;  // a stomp lands even then
        playerX = boss1X + 40.0f;
        playerY = boss1Y - 10.0f;
        playerVelY = 3.0f;
        Calls(1);
        EXPECT_EQ(boss1Hp, 250) << standingStill;
        EXPECT_EQ(boss1Hurt, 1);
        EXPECT_EQ(boss1State, MOLE_SINKING);
        // The stomp throws the player back up and costs him no life.
        EXPECT_FLOAT_EQ(playerVelY, -6.5f);
        EXPECT_EQ(lifePerDifficulty[difficulty], 6);
        // A second stomp while hurt does nothing.
        playerVelY = 3.0f;
        Calls(1);
        EXPECT_EQ(boss1Hp, 250) << standingStill;
    }
    // Back at the top in the next call, throwing on its rhythm.
    paused = 0;
    FarPlayer();
    Calls(1);
    EXPECT_EQ(boss1State, MOLE_ATTACKING);
    EXPECT_EQ(boss1Y, TOP_Y);
    // The last round was paused, so its calls moved neither the frame nor the timer. Since then
    // five calls have run: the frame went from 5 to 10, and the hurt timer from 120 to 115.
    Calls(4);  // frame 10: a throw
    EXPECT_EQ(HammersInFlight(), 1);
    EXPECT_EQ(boss1Hurt, 1);
    EXPECT_EQ(boss1HurtTimer, 115);
}

TEST_F(Mole, StompedWhileRisingItSinksTwoPixelsACallAndComesUpAgain) {
    boss1State = MOLE_RISING;
    boss1Y = 400;
    playerX = boss1X + 40.0f;
    playerY = 390.0f;
    playerVelY = 1.0f;
    Calls(1);  // it rose to 396 before the stomp
    ASSERT_EQ(boss1State, MOLE_SINKING);
    FarPlayer();
    Calls(10);
    EXPECT_EQ(boss1Y, 396 + 20);
    // From 416, 97 calls at 2 px give 610. Sinking tests the depth before it moves: at 608 the
    // mole is not yet past the limit and moves once more, and the next call finds 610 and turns it
    // round without moving it.
    Calls(97);  // 610: below the arena after the test of this call
    EXPECT_EQ(boss1State, MOLE_SINKING);
    Calls(1);
    EXPECT_EQ(boss1Y, BELOW_MAP + 2);
    EXPECT_EQ(boss1State, MOLE_RISING);
    EXPECT_EQ(boss1Active, 1);  // hit points left
}

TEST_F(Mole, TheBodyHurtsOnlyWhileTheMoleIsNotHurtAndTheGameRuns) {
    // The body's vertical range is open at both ends: 16 and 96 miss, 50 and 95.5 hit. Frame 0 is
    // short of the first throw, so a lost life comes from the body and not from a hammer.
    struct Case {
        int hurt, paused;
        float dy;
        int life;
    } cases[] = {{0, 0, 50, 5}, {1, 0, 50, 6}, {0, 1, 50, 6}, {0, 0, 16, 6}, {0, 0, 96, 6}, {0, 0, 95.5f, 5}};
    for (const Case& c : cases) {
        SetUp();
        AtTheTop(0);
        boss1Hurt = c.hurt;
        boss1HurtTimer = c.hurt ? 50 : 0;
        paused = c.paused;
        boss1Y = TOP_Y;
        playerX = boss1X + 40.0f;
        playerY = boss1Y + c.dy;
        Calls(1);
        EXPECT_EQ(lifePerDifficulty[difficulty], c.life) << c.hurt << c.paused << c.dy;
    }
}

// ---- Drawing and the flash ----------------------------------------------------------

TEST_F(Mole, TheCellShowsThePhaseAndTheHurtState) {
    // The second pair of cells starts below a ratio of 0.5, not at it, and being hurt adds one to
    // the cell.
    struct Case {
        float ratio;
        int hurt, cell;
    } cases[] = {{1.0f, 0, 0}, {1.0f, 1, 1}, {0.5f, 0, 0}, {0.5f, 1, 1}, {0.49f, 0, 2}, {0.49f, 1, 3}};
    for (const Case& c : cases) {
        SetUp();
        // Pausing holds the mole and its hurt timer still, so the pixel is read where the mole was
        // placed and the flash stays on a plain call.
        paused = 1;
        boss1HpRatio = c.ratio;
        boss1Hurt = c.hurt;
        boss1HurtTimer = 6;  // a plain call of the flash
        ClearDrawScreen();
        Calls(1);
        EXPECT_EQ(Screen(boss1X + 5, boss1Y + 5), MoleRgb(c.cell)) << c.ratio << " " << c.hurt;
    }
}

TEST_F(Mole, TheFlashInvertsTwoCallsOfFourAndStandsStillWhilePaused) {
    AtTheTop(0);
    boss1Hurt = 1;
    // The picture is inverted when the lowered timer leaves 0 or 1 after division by 4, and plain
    // for 2 or 3.
    boss1HurtTimer = 10;  // lowered before the draw: 9, 8 inverted, 7, 6 plain, 5 inverted
    uint32_t plain = MoleRgb(1), inverted = InvertedAt127(MoleRgb(1));
    std::vector<uint32_t> expected = {inverted, inverted, plain, plain, inverted};
    for (size_t k = 0; k < expected.size(); k++) {
        ClearDrawScreen();
        Calls(1);
        EXPECT_EQ(Screen(boss1X + 5, boss1Y + 5), expected[k]) << k;
    }
    paused = 1;
    for (int k = 0; k < 4; k++) {
        ClearDrawScreen();
        Calls(1);
        EXPECT_EQ(Screen(boss1X + 5, boss1Y + 5), inverted) << k;
    }
    // Paused calls draw but do not count. The timer stops at 5, an inverted value, so the mole
    // stays inverted, and the frame still shows the five calls made before.
    EXPECT_EQ(boss1HurtTimer, 5);
    EXPECT_EQ(boss1Frame, 5);
}

// ---- Throws ----------------------------------------------------------------------

TEST_F(Mole, ItThrowsOnTheRhythmOfItsPhaseAimedAtThePlayer) {
    struct Throw {
        int frame;
        float velX;
    };
    // Each speed is the 300 px to the player over a divisor that belongs to the throw: 300 / 30 =
    // 10, 300 / 37.5 = 8, 300 / 75 = 4. Within a round the divisor grows, so later throws are
    // slower. A ratio of exactly 0.5 still uses the first rhythm.
    struct Case {
        float ratio;
        std::vector<Throw> throws;
    } cases[] = {
        // The player 300 px right of the mole's corner.
        {1.0f, {{10, 10.0f}, {20, 300 / 55.0f}, {35, 300 / 80.0f}}},
        {0.5f, {{10, 10.0f}, {20, 300 / 55.0f}, {35, 300 / 80.0f}}},
        {0.49f, {{5, 10.0f}, {10, 8.0f}, {15, 300 / 45.0f}, {28, 300 / 67.5f}, {33, 4.0f}, {38, 300 / 87.5f}}},
    };
    for (const Case& c : cases) {
        SetUp();
        AtTheTop(0);
        boss1HpRatio = c.ratio;
        // Far enough to the right that the mole does not dive: |300 - 48| = 252 is over 200.
        playerX = boss1X + 300.0f;
        playerY = 100.0f;
        std::vector<Throw> seen;
        for (int frame = 1; frame <= 40; frame++) {
            int before = HammersInFlight();
            Calls(1);
            if (HammersInFlight() > before) {
                // Hammers are still in flight when the round ends, so slots fill in order and the
                // count before a throw is the index of the new hammer.
                int slot = before;  // the lowest free slot
                seen.push_back({frame, boss1ShotVelX[slot]});
                // A new hammer starts 48 px right of the mole's corner and already moves once in
                // the call that throws it.
                EXPECT_FLOAT_EQ(boss1ShotX[slot], boss1X + 48 + boss1ShotVelX[slot]) << frame;
            }
        }
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(seen.size(), c.throws.size()) << c.ratio;
        for (size_t k = 0; k < seen.size(); k++) {
            EXPECT_EQ(seen[k].frame, c.throws[k].frame) << c.ratio;
            EXPECT_FLOAT_EQ(seen[k].velX, c.throws[k].velX) << c.ratio << " frame " << seen[k].frame;
        }
    }
    // The first throw's fall speed: (playerY - y - 706.32) / 60, then gravity
    // in each of the 36 calls from its throw in call 5 on.
    EXPECT_NEAR(boss1ShotVelY[0], (100.0f - TOP_Y - 706.32f) / 60 + 36 * PROJECTILE_GRAVITY, 1e-4f);
}

TEST_F(Mole, WithEveryHammerInFlightItThrowsNothingAndStaysSilent) {
    LoadBossSounds();
    // With -1 all 30 slots are taken. With 17 a single slot is free, and the throw has to find it
    // in the middle of the table, fill it and play the sound.
    for (int freeSlot : {-1, 17}) {
        SetUp();
        seEnabled = 1;
        soundLog.clear();
        AtTheTop(9);
        for (int i = 0; i < BOSS1_HAMMERS; i++) {
            boss1ShotActive[i] = i == freeSlot ? 0 : 1;
            // Parked without speed far above the map and away from the player, so in the one call
            // none leaves at the bottom, frees a slot or hits him.
            boss1ShotX[i] = 2000.0f;
            boss1ShotY[i] = -5000.0f;
            boss1ShotVelX[i] = boss1ShotVelY[i] = 0.0f;
        }
        Calls(1);
        EXPECT_EQ(HammersInFlight(), 30) << freeSlot;
        std::vector<std::string> expected;
        if (freeSlot >= 0) expected = {"play data/sound/hammer.mp3 back"};
        EXPECT_EQ(soundLog, expected) << freeSlot;
    }
    UnloadBossSounds();
}

TEST_F(Mole, AHammerLeavingTheMapEndsThePassAndAHammerHurtsLikeTheBody) {
    // Frame 50 is past the throws at 10, 20 and 35, so the two hammers set up here stay the only
    // ones.
    AtTheTop(50);
    boss1ShotActive[0] = boss1ShotActive[1] = 1;
    boss1ShotX[0] = 100.0f;
    // One step takes it from 479 to the map's lower edge at 15 * 32 = 480. The loop over the
    // hammers stops there, which is why hammer 1 keeps its place until the next call.
    boss1ShotY[0] = 479.0f;
    boss1ShotVelX[0] = 0.0f;
    boss1ShotVelY[0] = 1.0f;
    boss1ShotX[1] = 200.0f;
    boss1ShotY[1] = 100.0f;
    boss1ShotVelX[1] = 2.0f;
    boss1ShotVelY[1] = 0.0f;
    Calls(1);
    EXPECT_EQ(boss1ShotActive[0], 0);
    EXPECT_FLOAT_EQ(boss1ShotX[1], 200.0f);  // it waits this call
    Calls(1);
    EXPECT_FLOAT_EQ(boss1ShotX[1], 202.0f);
    // A hammer on the player costs a life and flies on.
    playerX = boss1ShotX[1];
    playerY = boss1ShotY[1] - 30.0f;
    Calls(1);
    EXPECT_EQ(lifePerDifficulty[difficulty], 5);
    EXPECT_EQ(boss1ShotActive[1], 1);
    // A hammer and the body in one call cost one life.
    playerInvincible = 0;
    playerX = boss1ShotX[1];
    playerY = boss1ShotY[1] - 30.0f;
    // Puts the player 40 px right of and 50 px below the mole's corner, inside its body, while the
    // hammer overlaps him too. The home moves along, because the top position is reckoned as 96 px
    // above it.
    boss1X = static_cast<int>(playerX) - 40;
    boss1Y = static_cast<int>(playerY) - 50;
    boss1HomeY = boss1Y + 96;
    Calls(1);
    EXPECT_EQ(lifePerDifficulty[difficulty], 4);
}

// ---- Dives, re-emergence and defeat ---------------------------------------------------

TEST_F(Mole, ItComesUpBesideTheMarkerThePlayerStandsBy) {
    const int markerLayer = 2 * MAP_COLUMNS * MAP_ROWS;
    // Code 32 sends the mole to x 448 and code 33 to x 64; with no marker by the player it keeps
    // its x. The last two cases fix the scan order: (8, 11) beats (9, 10) although its column is
    // smaller, so the cells are read row by row.
    struct Case {
        const char* what;
        std::vector<std::vector<int>> markers;  // column, row, code
        int x;
    } cases[] = {
        {"no marker near", {{3, 10, 32}}, 200},
        {"beside a 32", {{8, 10, 32}}, 448},
        {"beside a 33", {{8, 10, 33}}, 64},
        {"the later of two wins", {{8, 10, 33}, {9, 10, 32}}, 448},
        {"the later of two wins again", {{9, 10, 32}, {8, 11, 33}}, 64},
    };
    for (const Case& c : cases) {
        SetUp();
        boss1X = 200;
        boss1State = MOLE_DIVING;
        // A dive moves 6 px and then tests the depth, so a single call takes the mole from 603 to
        // 609, past 608, and picks the new place.
        boss1Y = BELOW_MAP - 5;
        for (const auto& m : c.markers) fmfBuffer[markerLayer + m[1] * MAP_COLUMNS + m[0]] = static_cast<uint8_t>(m[2]);
        playerX = 32 * 8 + 10.0f;  // beside column 8 (and 9), rows 10 and 11
        playerY = 32 * 10;
        Calls(1);
        EXPECT_EQ(boss1X, c.x) << c.what;
        EXPECT_EQ(boss1State, MOLE_RISING) << c.what;
        EXPECT_EQ(boss1Y, BELOW_MAP + 1) << c.what;  // it rises from where it sank to
    }
}

TEST_F(Mole, SpentHitPointsEndTheFightOnlyAtTheEndOfTheNextDive) {
    AtTheTop(0);
    // With no hit points left and the player far away, the mole stays at the top and counts as
    // active: the defeat is settled at the end of a dive.
    boss1Hp = 0;
    FarPlayer();
    Calls(1);
    EXPECT_EQ(boss1Active, 1);
    // The player comes near: it dives, 6 px a call, and is gone once below.
    playerX = boss1X + 48.0f;
    playerY = boss1Y + 48.0f;
    int calls = 0;
    // The way from 288 to below 608 is 54 steps of 6 px, so a limit of 100 calls leaves room and
    // still ends the loop if the mole never goes down.
    while (boss1Active == 1 && calls < 100) {
        Calls(1);
        calls++;
        if (boss1Active == 1) {
            EXPECT_LE(boss1Y, BELOW_MAP) << calls;
        }
    }
    // A defeated boss is marked -1, distinct from the 0 of one that is switched off in SetUp.
    EXPECT_EQ(boss1Active, -1);
    EXPECT_GT(boss1Y, BELOW_MAP);
    // From then on its block no longer runs.
    int y = boss1Y;
    Calls(3);
    EXPECT_EQ(boss1Y, y);
}

TEST_F(Mole, AFadeOutRunsItTwiceAFrameAndAFadeInOnce) {
    // A fade makes 52 steps and the mole rises 4 px per run: 208 px when it runs once a step, 416
    // when it runs twice.
    struct Case {
        int direction, rise;
    } cases[] = {{FADE_OUT, 52 * 2 * 4}, {FADE_IN, 52 * 4}};
    for (const Case& c : cases) {
        SetUp();
        stageHasBoss = 1;
        goalPresent = 0;
        boss1State = MOLE_RISING;
        // Deep enough that even 416 px leave it at 784, still far below its top, so it rises
        // through the whole fade and the distance counts the runs.
        boss1Y = 1200;
        FarPlayer();
        ASSERT_EQ(DxLib_Init(), 0);
        FadeScreen(c.direction);
        DxLib_End();
        EXPECT_EQ(boss1Y, 1200 - c.rise) << c.direction;
    }
}

}  // namespace
