// The HUD read back from the back buffer: hearts and the life cut, the STAR
// and AIR gauges, and the boss bar with the shown hit points the bosses read.
#include <gtest/gtest.h>

#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/hud.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/markers.h"
#include "stage/sea_urchin.h"
#include "stage/stage_loader.h"
#include "support/shell_globals.h"

namespace {

// Each texture below is filled with one of these flat colours, so a pixel read back tells which
// gauge drew it. FRAME belongs to no texture loaded here; it is expected in the lines around the
// gauges.
constexpr uint32_t HEART = 0xFF2030;
constexpr uint32_t STAR_BAR = 0x20FF30;
constexpr uint32_t AIR_BAR = 0x3030FF;
constexpr uint32_t BOSS_BAR = 0xFF8000;
constexpr uint32_t FRAME = 0x0E0E0E;

// The mask drops the top byte, so comparisons see only the colour. Nothing checks the range of x
// and y.
uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }

// Pixels of one colour along a row, from x on.
int RunOf(int x, int y, uint32_t colour) {
    // Gives 0 when the first pixel already differs, and stops at the right edge so that a full row
    // never runs on into the next one.
    int n = 0;
    while (x + n < platform::SCREEN_WIDTH && Screen(x + n, y) == colour) n++;
    return n;
}

class Hud : public testing::Test {
protected:
    static void SetUpTestSuite() {
        textureHandles[TEX_HEART] = LoadPlainGraph(16, 16, HEART);
        // Wider than the gauge, so only the HUD's own limit stops the bar.
        textureHandles[TEX_HP_BAR] = LoadPlainGraph(320, 8, STAR_BAR);
        textureHandles[TEX_AIR_BAR] = LoadPlainGraph(256, 8, AIR_BAR);
        textureHandles[TEX_BOSS_HP_BAR] = LoadPlainGraph(256, 20, BOSS_BAR);
    }
    void SetUp() override {
        ResetShellGlobals();
        starsPerDifficulty[difficulty] = 0;
        stageCodeText = L"1-1";
        boss1Active = boss2Active = boss3Active = boss4Active = 0;
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    }
    static void Frame() {
        ClearDrawScreen();
        UpdateMenusOrHud();
    }
    static bool HeartAt(int i) { return Screen(416 + 18 * (i % 10) + 8, (i < 10 ? 18 : 34) + 8) == HEART; }
    // Wakes the sea urchin: step 4, maximum 300.
    static void WakeUrchin(int hp, int shown) {
        stageHasBoss = 1;
        boss2Active = 1;
        boss2State = URCHIN_UP_RIGHT_SIDE;
        boss2HpMax = 300;
        boss2Hp = hp;
        boss2HpShown = shown;
        boss2HpRatio = 1.0f;
    }
};

TEST_F(Hud, HeartsInTwoRowsAndTheLifeCutToZeroToTwenty) {
    struct Case {
        int life, stored;
    } cases[] = {{0, 0}, {-1, 0}, {-128, 0}, {25, 20}, {10, 10}, {11, 11}, {21, 20}, {127, 20}};
    for (const Case& c : cases) {
        SetUp();
        lifePerDifficulty[difficulty] = static_cast<int8_t>(c.life);
        Frame();
        EXPECT_EQ(lifePerDifficulty[difficulty], c.stored) << c.life;
        int shown = 0;
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ(HeartAt(i), i < c.stored) << c.life << " heart " << i;
            shown += HeartAt(i);
        }
        EXPECT_EQ(shown, c.stored) << c.life;
    }
    // The rows' ends: x 578 on both.
    lifePerDifficulty[difficulty] = 20;
    Frame();
    // 578 is 416 + 9 * 18, the left edge of the tenth heart; an eleventh would start at 596.
    EXPECT_EQ(Screen(578, 18), HEART);
    EXPECT_EQ(Screen(578, 34), HEART);
    EXPECT_EQ(Screen(416, 34), HEART);
    EXPECT_NE(Screen(596, 18), HEART);
}

TEST_F(Hud, TheStarGaugeShowsTheWayToTheNextLife) {
    struct Case {
        int difficulty, stars, width;
    } cases[] = {{DIFFICULTY_EASY, 69, 252},
                 {DIFFICULTY_HARD, 0, 0},
                 {DIFFICULTY_NORMAL, 50, 128},
                 {DIFFICULTY_HARD, 149, 254},
                 {DIFFICULTY_EASY, 200, 256}};
    for (const Case& c : cases) {
        SetUp();
        difficulty = c.difficulty;
        starsPerDifficulty[difficulty] = static_cast<uint8_t>(c.stars);
        Frame();
        EXPECT_EQ(RunOf(340, 60, STAR_BAR), c.width) << c.difficulty << " " << c.stars;
        EXPECT_EQ(Screen(338, 54), FRAME);
        EXPECT_EQ(Screen(339, 60), FRAME);  // the inner line of the double frame
    }
}

TEST_F(Hud, TheAirGaugeShowsOnlyWhileBreathIsShort) {
    struct Case {
        // One pixel per unit of air. A full 256 hides the gauge, frame included, while 0 keeps the
        // frame around an empty bar.
        int air, width;
        bool framed;
    } cases[] = {{256, 0, false}, {255, 255, true}, {0, 0, true}, {96, 96, true}};
    for (const Case& c : cases) {
        SetUp();
        airGauge = c.air;
        Frame();
        EXPECT_EQ(RunOf(340, 80, AIR_BAR), c.width) << c.air;
        EXPECT_EQ(Screen(338, 74) == FRAME, c.framed) << c.air;
    }
}

TEST_F(Hud, TheBossBarDrainsOnItsStepGrid) {
    WakeUrchin(288, 300);
    std::vector<int> shown;
    for (int i = 0; i < 5; i++) {
        Frame();
        shown.push_back(boss2HpShown);
    }
    EXPECT_EQ(shown, (std::vector<int>{296, 292, 288, 288, 288}));
    EXPECT_EQ(boss2HpRatio, 288.0f / 300.0f);
    // Stops on the lowest grid value not below the hit points.
    boss2Hp = 213;
    // From 288 down to 216 takes 18 frames at 4 each; the frames left over prove that the bar
    // rests there, as 212 would be below 213.
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_EQ(boss2HpShown, 216);
    EXPECT_EQ(boss2HpRatio, 216.0f / 300.0f);
    // 0.72 * 256 is 184.32, so 184 pixels.
    EXPECT_EQ(RunOf(340, 450, BOSS_BAR), static_cast<int>(216.0f / 300.0f * 256.0f));
    EXPECT_EQ(Screen(338, 438), FRAME);
    // Spent hit points are stored as 0 and the bar drains to exactly 0.
    boss2Hp = -20;
    Frame();
    EXPECT_EQ(boss2Hp, 0);
    // Draining 216 takes 54 frames, and 61 have run by the end of this loop.
    for (int i = 0; i < 60; i++) Frame();
    EXPECT_EQ(boss2HpShown, 0);
    EXPECT_EQ(boss2HpRatio, 0.0f);
    EXPECT_EQ(RunOf(340, 450, BOSS_BAR), 0);
}

TEST_F(Hud, OnlyAnAwakeActiveBossMovesItsBar) {
    struct Case {
        int hasBoss, active, state;
        bool moves;
    } cases[] = {{1, 1, URCHIN_UP_RIGHT_SIDE, true},  {1, 1, URCHIN_RIGHT_ALONG_BOTTOM, true},
                 {1, 1, URCHIN_ASLEEP, false},        {1, -1, URCHIN_UP_RIGHT_SIDE, false},
                 {1, 0, URCHIN_UP_RIGHT_SIDE, false}, {0, 1, URCHIN_UP_RIGHT_SIDE, false}};
    for (const Case& c : cases) {
        SetUp();
        WakeUrchin(100, 300);
        stageHasBoss = c.hasBoss;
        boss2Active = c.active;
        boss2State = c.state;
        Frame();
        EXPECT_EQ(boss2HpShown, c.moves ? 296 : 300) << c.hasBoss << c.active << c.state;
        EXPECT_EQ(boss2HpRatio, c.moves ? 296.0f / 300.0f : 1.0f);
        EXPECT_EQ(Screen(338, 438) == FRAME, c.moves);
    }
    // Each boss drains by its own step.
    SetUp();
    stageHasBoss = 1;
    int* actives[] = {&boss1Active, &boss2Active, &boss3Active, &boss4Active};
    int* states[] = {&boss1State, &boss2State, &boss3State, &boss4State};
    int* hps[] = {&boss1Hp, &boss2Hp, &boss3Hp, &boss4Hp};
    int* maxima[] = {&boss1HpMax, &boss2HpMax, &boss3HpMax, &boss4HpMax};
    int* showns[] = {&boss1HpShown, &boss2HpShown, &boss3HpShown, &boss4HpShown};
    const int steps[] = {1, 4, 5, 25};
    for (int k = 0; k < 4; k++) {
        *actives[k] = 1;
        *states[k] = 0;
        *maxima[k] = *showns[k] = 1000;
        *hps[k] = 0;
    }
    Frame();
    for (int k = 0; k < 4; k++) EXPECT_EQ(*showns[k], 1000 - steps[k]) << "boss " << k + 1;
}

TEST_F(Hud, TheTitleDrawsNoHudAndLeavesTheLife) {
    titleMode = 1;
    // Above the limit of 20, so a HUD that ran here would cut it.
    lifePerDifficulty[difficulty] = 30;
    WakeUrchin(100, 300);
    Frame();
    EXPECT_EQ(lifePerDifficulty[difficulty], 30);
    EXPECT_EQ(boss2HpShown, 300);
    EXPECT_FALSE(HeartAt(0));
}

}  // namespace
