// The sea urchin: its stomp and stun, the bounce that follows, its spines and
// its anger, read from its state and the player's.
#include <gtest/gtest.h>

#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/sea_urchin.h"
#include "stage/stage_table.h"
#include "support/enemy_fixture.h"
#include "support/play_globals.h"

namespace {

class SeaUrchin : public EnemyWorld {
protected:
    static void SetUpTestSuite() {
        LoadLoggedSounds("stage_sea_urchin_test");
        hammerVoice2 = DuplicateSoundMem(soundHandles[SOUND_HAMMER]);
    }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }
    void SetUp() override {
        EnemyWorld::SetUp();
        mapWidth = 20;
        mapHeight = 15;
        bgmEnabled = 0;
        cameraFollow = 1;
        boss2Active = 1;
        boss2State = URCHIN_ASLEEP;
        boss2X = 400.0f;
        boss2Y = 200.0f;
        boss2VelX = boss2VelY = 0.0f;
        boss2Angry = boss2Timer = boss2HitCount = boss2Hurt = boss2HurtTimer = 0;
        boss2Hp = boss2HpMax = boss2HpShown = 300;
        boss2HpRatio = 1.0f;
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = boss2SpineY[k] = boss2SpineVelX[k] = boss2SpineVelY[k] = 0.0f;
        }
    }
    void Awake() {
        boss2State = URCHIN_UP_RIGHT_SIDE;
        cameraFollow = 0;
    }
    void Call(int n = 1) {
        for (int i = 0; i < n; i++) UpdateSeaUrchin();
    }
    static int AttackSounds() { return SoundLogCount("play data/sound/hammer.mp3 back"); }
};

TEST_F(SeaUrchin, ItCirclesTheScreenCounterClockwiseFasterWhenAngry) {
    // Where each side's turning point is passed, on screen, from the bottom
    // right corner of a lap: up at 2, left at 3, down at 2, right at 3 (4 and
    // 5 when angry); each test reads the position before the call's move.
    struct Turn {
        int state;
        float sx, sy;
    };
    struct Case {
        int angry;
        std::vector<Turn> turns;
    } cases[] = {
        {0, {{1, 440, 138}, {2, 68, 138}, {3, 68, 290}, {0, 443, 290}}},
        {1, {{1, 440, 136}, {2, 65, 136}, {3, 65, 292}, {0, 445, 292}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Awake();
        boss2Angry = c.angry;
        boss2HpRatio = c.angry ? 0.4f : 1.0f;
        scrollX = -200.0f;  // the turning points are on the screen, not in the world
        scrollY = -100.0f;
        boss2X = 440.0f - scrollX;
        boss2Y = 288.0f - scrollY;
        std::vector<Turn> seen;
        for (int call = 0; call < 1000 && seen.size() < c.turns.size(); call++) {
            int state = boss2State;
            float sx = boss2X + scrollX, sy = boss2Y + scrollY;
            Call();
            if (boss2State != state) seen.push_back({boss2State, sx, sy});
        }
        ASSERT_EQ(seen.size(), c.turns.size()) << c.angry;
        for (size_t k = 0; k < seen.size(); k++) {
            EXPECT_EQ(seen[k].state, c.turns[k].state) << c.angry << " turn " << k;
            EXPECT_FLOAT_EQ(seen[k].sx, c.turns[k].sx) << c.angry << " turn " << k;
            EXPECT_FLOAT_EQ(seen[k].sy, c.turns[k].sy) << c.angry << " turn " << k;
        }
        // The lap's last side ends with its own move: up again from x 446 or 450.
        Call();
        EXPECT_FLOAT_EQ(boss2X + scrollX, c.turns[3].sx + (c.angry ? 5 : 3)) << c.angry;
        EXPECT_LT(boss2Y + scrollY, c.turns[3].sy) << c.angry;
    }
}

TEST_F(SeaUrchin, ItsAttackCycleByCallsWithItsSounds) {
    // From the first call of the bounce: the call in which each state begins
    // and the calls that play the attack sound.
    struct Case {
        int angry;
        std::vector<std::pair<int, int>> states;  // state, call
        std::vector<int> sounds;
    } cases[] = {
        {0, {{5, 480}, {6, 599}, {0, 718}}, {599}},
        {1, {{5, 480}, {6, 539}, {7, 628}, {8, 691}, {0, 890}}, {539, 740}},
    };
    for (const Case& c : cases) {
        SetUp();
        boss2State = URCHIN_BOUNCING;
        boss2Timer = 480;
        boss2Angry = c.angry;
        boss2HpRatio = c.angry ? 0.4f : 1.0f;
        boss2X = boss2Y = 200.0f;
        seEnabled = 1;
        ClearSoundLog();
        std::vector<std::pair<int, int>> states;
        std::vector<int> sounds;
        for (int call = 1; call <= 1000 && boss2State != URCHIN_UP_RIGHT_SIDE; call++) {
            int state = boss2State, before = AttackSounds();
            Call();
            if (boss2State != state) states.push_back({boss2State, call});
            if (AttackSounds() > before) sounds.push_back(call);
            if (call == 740 && c.angry) {
                // The second volley burst out for 7 calls and waited since.
                EXPECT_FLOAT_EQ(boss2SpineX[2], boss2X + 48 + 7 * 10.0f);
            }
        }
        EXPECT_EQ(states, c.states) << c.angry;
        EXPECT_EQ(sounds, c.sounds) << c.angry;
    }
}

TEST_F(SeaUrchin, ItsSpinesLeaveTheirPlacesAtTheirSpeeds) {
    struct Spine {
        float dx, dy;        // place, from the body's corner
        float calmX, calmY;  // speed
        float angryX, angryY;
    } spines[BOSS2_SPINES] = {
        {48, -24, 0, -7, 0, -10}, {96, 0, 3.5f, -3.5f, 5, -5}, {120, 48, 7, 0, 10, 0},   {96, 96, 3.5f, 3.5f, 5, 5},
        {48, 120, 0, 7, 0, 10},   {0, 96, -3.5f, 3.5f, -5, 5}, {-24, 48, -7, 0, -10, 0}, {0, 0, -3.5f, -3.5f, -5, -5},
    };
    for (int angry : {0, 1}) {
        SetUp();
        boss2State = URCHIN_HOLDING;  // the last call of the hold: launched, and one step out
        boss2Timer = 1;
        boss2Angry = angry;
        boss2HpRatio = angry ? 0.4f : 1.0f;
        boss2X = 200.0f;
        boss2Y = 150.0f;
        Call();
        ASSERT_EQ(boss2State, URCHIN_VOLLEY);
        for (int k = 0; k < BOSS2_SPINES; k++) {
            const Spine& s = spines[k];
            float vx = angry ? s.angryX : s.calmX, vy = angry ? s.angryY : s.calmY;
            EXPECT_FLOAT_EQ(boss2SpineVelX[k], vx) << angry << " spine " << k;
            EXPECT_FLOAT_EQ(boss2SpineVelY[k], vy) << angry << " spine " << k;
            EXPECT_FLOAT_EQ(boss2SpineX[k], 200.0f + s.dx + vx) << angry << " spine " << k;
            EXPECT_FLOAT_EQ(boss2SpineY[k], 150.0f + s.dy + vy) << angry << " spine " << k;
        }
    }
}

TEST_F(SeaUrchin, WakesWithinItsBoxAndFixesTheCamera) {
    playerX = 400 + 48 + 159.0f;
    playerY = 200 + 48.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_UP_RIGHT_SIDE);
    EXPECT_EQ(cameraFollow, 0);
    SetUp();
    playerX = 400 + 48 + 160.0f;  // strict bound
    playerY = 200 + 48.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_ASLEEP);
}

TEST_F(SeaUrchin, AStompCosts75StunsFor120CallsThenItBounces) {
    Awake();
    playerX = 420.0f;
    playerY = 200 - 44.0f;
    playerVelY = 2.0f;
    Call();
    EXPECT_EQ(boss2Hp, 225);
    EXPECT_FLOAT_EQ(playerVelY, -4.0f);
    EXPECT_EQ(boss2Hurt, 1);
    playerX = playerY = -5000.0f;
    float x = boss2X, y = boss2Y;
    // Ten hits in the stun: counted, but the bounce waits for the stun's end.
    fireballActive[0] = 1;
    fireballX[0] = 450.0f;
    fireballY[0] = 250.0f;
    Call();
    EXPECT_EQ(boss2Hp, 213);
    int calls = 1;
    while (boss2State != URCHIN_BOUNCING && calls < 300) {
        if (boss2Hurt == 1) {  // a hurt sea urchin stands still
            EXPECT_EQ(boss2X, x);
            EXPECT_EQ(boss2Y, y);
        }
        Call();
        calls++;
    }
    EXPECT_EQ(calls, 120);
    EXPECT_EQ(boss2Timer, 480);
    EXPECT_EQ(boss2HitCount, 0);
}

// The same spot is used twice and only the vertical speed differs: at 0 life stays 6, at -3 it
// drops to 5.
TEST_F(SeaUrchin, JumpingUpIntoItsTopHurtsAndStandingThereDoesNot) {
    Awake();
    playerX = 420.0f;
    playerY = 200 - 44.0f;
    playerVelY = 0.0f;
    Call();
    EXPECT_EQ(Life(), 6);
    playerVelY = -3.0f;
    Call();
    EXPECT_EQ(Life(), 5);
}

TEST_F(SeaUrchin, SpinesHurtWhereverTheyLieEvenWhileItSinks) {
    Awake();
    playerX = 10.0f;  // at world (0, 0), where the spines lie before the first cycle
    playerY = 10.0f;
    Call();
    EXPECT_EQ(Life(), 5);

    SetUp();
    boss2State = URCHIN_HOLDING;  // spines out, then the defeat
    boss2Timer = 100;
    boss2Angry = 1;
    boss2HpRatio = 0.0f;
    Call();
    ASSERT_EQ(boss2State, URCHIN_SINKING);
    playerX = boss2SpineX[2];
    playerY = boss2SpineY[2];
    Call();
    EXPECT_EQ(Life(), 5);
}

TEST_F(SeaUrchin, AngerAtHalfSpeedsTheBounceFromItsNextReversal) {
    boss2State = URCHIN_BOUNCING;
    boss2Timer = 400;
    boss2VelX = boss2VelY = -2.0f;
    boss2X = 200.0f;
    boss2Y = 200.0f;
    boss2HpRatio = 0.5f;
    Call();
    EXPECT_EQ(boss2Angry, 1);
    EXPECT_FLOAT_EQ(boss2VelX, -2.0f);  // no reversal yet
    boss2X = 30.0f;                     // past the left edge of the bounce box
    Call();
    EXPECT_FLOAT_EQ(boss2VelX, 4.0f);
}

TEST_F(SeaUrchin, SpinesHoldStillWhilePausedOrUnderTheClearBanner) {
    boss2State = URCHIN_VOLLEY;
    boss2Timer = 100;
    for (int k = 0; k < BOSS2_SPINES; k++) boss2SpineVelX[k] = 7.0f;
    for (int gate : {0, 1}) {
        paused = gate == 0;
        clearState = gate == 1 ? CLEAR_DESCENDING : CLEAR_NONE;
        float spine = boss2SpineX[0];
        Call();
        EXPECT_EQ(boss2SpineX[0], spine) << gate;
        EXPECT_EQ(boss2Timer, 100) << gate;
    }
    paused = 0;
    clearState = CLEAR_NONE;
    Call();
    EXPECT_EQ(boss2Timer, 99);
}

TEST_F(SeaUrchin, ItIsDefeatedOnceTheShownBarIsEmptyAndItHasSunkBelowTheMap) {
    Awake();
    boss2Hp = 0;  // the real hit points alone start nothing
    boss2HpRatio = 0.01f;
    Call(5);
    EXPECT_LE(boss2State, URCHIN_RIGHT_ALONG_BOTTOM);
    boss2HpRatio = 0.0f;
    Call();
    EXPECT_EQ(boss2State, URCHIN_SINKING);
    int calls = 0;
    while (boss2Active == 1 && calls < 500) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss2Active, -1);
    EXPECT_GT(boss2Y, 15 * 32.0f);
}

}  // namespace
