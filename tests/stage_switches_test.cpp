// The countdown switches: the seconds drawn on their count blocks, the tick
// once a second and the end of the count, read back as pixels and sound starts.
#include <gtest/gtest.h>

#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "support/play_globals.h"

namespace {

// Every 32 x 32 cell of the count-block sheet has its own colour.
uint32_t SheetColour(int column, int row) { return 0xFF000000u | 0x00800000u | (column << 8) | row; }

// Results are read from the back buffer and the sound log. A pixel's colour encodes its sheet
// column and row, so one pixel tells which number was drawn and from which switch's row.
class Switches : public testing::Test {
protected:
    // Runs once before the first SetUp, so the logged sounds and the coloured sheet serve the
    // whole suite.
    static void SetUpTestSuite() {
        LoadLoggedSounds("stage_switches_test");
        std::vector<uint32_t> cells(1152 * 96);
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 1152; x++) cells[y * 1152 + x] = SheetColour(x / 32, y / 32);
        textureHandles[TEX_COUNT_BLOCK] = platform::test::LoadGraphFromPixels(1152, 96, cells.data());
    }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }

    // The switch state is global and outlives a test, so each test starts from an empty map, no
    // scroll, idle switches and an empty sound log.
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        for (int c = 0; c < 40; c++)
            for (int r = 0; r < 20; r++) tileMap[c][r][0] = 0;
        mapWidth = 40;
        mapHeight = 20;
        scrollX = scrollY = 0.0f;
        paused = 0;
        gameOverState = GAME_OVER_NONE;
        seEnabled = 1;
        switchAActive = switchBActive = switchCActive = 0;
        switchATimer = switchBTimer = switchCTimer = 0;
        ClearSoundLog();
    }
    // Forces the top byte to FF so that the result can equal a SheetColour value whatever the
    // buffer keeps there.
    uint32_t Pixel(int x, int y) { return platform::backBuffer[y * 640 + x] | 0xFF000000u; }
    // The number a count block at the screen position shows (0: nothing drawn).
    int NumberAt(int x, int y) {
        uint32_t p = platform::backBuffer[y * 640 + x];
        // A red byte of 80 marks a pixel of the sheet; a cleared pixel lacks it.
        if ((p & 0x00FF0000u) != 0x00800000u) return 0;
        // Green holds the column, and number n sits in column n + 2, so column 5 reads as 3.
        return static_cast<int>((p >> 8) & 0xFF) - 2;
    }
    // Runs one countdown call on a cleared screen, so pixels read afterwards come from that call
    // alone, and returns how many ticks it started.
    int Frame() {
        ClearDrawScreen();
        int before = SoundLogCount("play data/sound/switchcount.mp3 back");
        UpdateSwitchCountdowns();
        return SoundLogCount("play data/sound/switchcount.mp3 back") - before;
    }
};

TEST_F(Switches, ThreeSecondsTickThriceShowTheSecondsLeftAndEndAtOne) {
    tileMap[2][3][0] = 115;
    switchAActive = 1;
    switchATimer = 180;
    std::vector<int> tickAt;
    for (int call = 0; call < 180; call++) {
        int timer = switchATimer;
        // Rounds up to whole seconds: 180 to 121 give 3, 120 gives 119 / 60 + 1 = 2, and 60 to 1
        // give 1.
        int expectedNumber = (timer - 1) / 60 + 1;
        if (Frame() == 1) tickAt.push_back(timer);
        EXPECT_EQ(NumberAt(64, 96), expectedNumber) << "timer " << timer;
        EXPECT_EQ(Pixel(64, 96), SheetColour(2 + expectedNumber, 0));
        // The call that finds the timer at 1 still draws the 1 but ends the count, so the flag is
        // not expected to survive it.
        if (timer > 1) {
            EXPECT_EQ(switchAActive, 1) << "timer " << timer;
        }
    }
    EXPECT_EQ(tickAt, (std::vector<int>{180, 120, 60}));
    EXPECT_EQ(switchAActive, 0);
    EXPECT_EQ(switchATimer, 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(NumberAt(64, 96), 0);
}

TEST_F(Switches, EachSwitchDrawsOnItsOwnBlocksFromItsOwnRow) {
    tileMap[1][1][0] = 115;
    tileMap[3][1][0] = 116;
    tileMap[5][1][0] = 117;
    switchBActive = 1;
    switchBTimer = 31 * 60;  // the longest count the sheet can show
    switchCActive = 1;
    switchCTimer = 61;
    Frame();
    EXPECT_EQ(NumberAt(32, 32), 0);  // switch A does not run
    // 1860 frames give 1859 / 60 + 1 = 31, and column 31 + 2 = 33 begins at pixel 1056.
    EXPECT_EQ(Pixel(96, 32), SheetColour(1056 / 32, 1));
    EXPECT_EQ(Pixel(160, 32), SheetColour(4, 2));
    EXPECT_EQ(switchBTimer, 31 * 60 - 1);
    EXPECT_EQ(switchCTimer, 60);

    switchBTimer = 31 * 60 + 1;  // beyond the sheet: counted, not drawn
    // Number 32 would come from column 34, which this 36-column test sheet does have, so reading 0
    // proves that nothing was drawn.
    Frame();
    EXPECT_EQ(NumberAt(96, 32), 0);
}

TEST_F(Switches, NumbersAreTruncatedWhereTheTilesRound) {
    tileMap[5][0][0] = 115;
    switchAActive = 1;
    // Column 5 starts at 160, so it lands at 59.4 and then 59.6. Rounding would give 59 and 60;
    // truncation gives 59 both times, covering pixels 59 to 90.
    for (float scroll : {-100.6f, -100.4f}) {
        switchATimer = 100;
        scrollX = scroll;
        Frame();
        EXPECT_NE(NumberAt(59, 0), 0) << scroll;
        EXPECT_NE(NumberAt(90, 0), 0) << scroll;
        EXPECT_EQ(NumberAt(91, 0), 0) << scroll;
        EXPECT_EQ(NumberAt(58, 0), 0) << scroll;
    }
}

TEST_F(Switches, APauseOrAGameOverHoldsTheTimerAndTheTickRepeats) {
    tileMap[0][0][0] = 115;
    switchAActive = 1;
    switchATimer = 120;
    paused = 1;
    // The held timer rests on 120, a whole second, so each call starts the tick again.
    for (int i = 0; i < 5; i++) EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(switchATimer, 120);
    EXPECT_EQ(NumberAt(0, 0), 2);
    paused = 0;
    gameOverState = GAME_OVER_FADING;
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(switchATimer, 120);
    gameOverState = GAME_OVER_NONE;
    // The first call after the hold still finds 120, so it ticks once more before counting down to
    // 119.
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(switchATimer, 119);
    EXPECT_EQ(Frame(), 0);

    seEnabled = 0;  // effects off: the count goes on silently
    switchATimer = 60;
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(switchATimer, 59);
}

TEST_F(Switches, ASwitchStartedWithNoDurationTicksOnceAndEnds) {
    tileMap[0][0][0] = 115;
    switchAActive = 1;
    switchATimer = 0;
    // A timer of 0 also counts as a whole second and ticks; the same call ends the switch and
    // leaves the timer at 0, not -1.
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(NumberAt(0, 0), 0);
    EXPECT_EQ(switchAActive, 0);
    EXPECT_EQ(switchATimer, 0);
}

}  // namespace
