// The witch: she waits while the player stays near, casts her balls in their
// rhythm, hides them in a pause, and takes damage only while she attacks.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "stage/witch.h"
#include "support/enemy_fixture.h"
#include "support/play_globals.h"

namespace {

class Witch : public EnemyWorld {
protected:
    static void SetUpTestSuite() {
        LoadLoggedSounds("stage_witch_test");
        hammerVoice2 = DuplicateSoundMem(soundHandles[SOUND_HAMMER]);
    }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }
    void SetUp() override {
        EnemyWorld::SetUp();
        mapWidth = 20;
        mapHeight = 30;
        bgmEnabled = 0;
        seEnabled = 1;
        boss4Active = 1;
        boss4State = WITCH_ASLEEP;
        boss4X = 400.0f;
        boss4Y = 800.0f;
        boss4Timer = 0;
        boss4Hp = boss4HpMax = boss4HpShown = 2000;
        boss4HpRatio = 1.0f;
        for (int k = 0; k < BOSS4_BALLS; k++) boss4ShotActive[k] = 0;
        scrollY = -480.0f;
        ClearSoundLog();
    }
    int Balls() {
        int n = 0;
        for (int k = 0; k < BOSS4_BALLS; k++) n += boss4ShotActive[k];
        return n;
    }
    // The calls of the next `calls` on which she casts (her cast sound plays).
    std::vector<int> CastCalls(int calls) {
        std::vector<int> casts;
        for (int call = 1; call <= calls; call++) {
            int before = SoundLogCount("play data/sound/hammer.mp3 back");
            Call();
            if (SoundLogCount("play data/sound/hammer.mp3 back") > before) casts.push_back(call);
        }
        return casts;
    }
    void Call(int n = 1) {
        for (int i = 0; i < n; i++) UpdateWitch();
    }
};

TEST_F(Witch, WaitsForeverWhileThePlayerStaysNear) {
    playerX = 400 + 48 - 100.0f;
    playerY = 800.0f;
    playerInvincible = 1;
    Call();
    EXPECT_EQ(boss4State, WITCH_WAITING);
    EXPECT_EQ(cameraFollow, 0);
    Call(1000);
    EXPECT_EQ(boss4State, WITCH_WAITING);
    EXPECT_EQ(SoundLogCount("play data/sound/hammer.mp3 back"), 0);
    playerX = 400 + 48 - 224.0f;  // exactly 224 away is still near
    Call();
    EXPECT_EQ(boss4State, WITCH_WAITING);
    playerX = 400 + 48 - 225.0f;
    Call();
    EXPECT_EQ(boss4State, WITCH_FIRST_ATTACK);
}

TEST_F(Witch, CastsTwoBallsEvery131CallsAndAFullSkyOnlySounds) {
    boss4State = WITCH_FIRST_ATTACK;
    playerX = 100.0f;
    playerY = 850.0f;
    playerInvincible = 1;
    EXPECT_EQ(CastCalls(262), (std::vector<int>{61, 91, 192, 222}));

    SetUp();
    boss4State = WITCH_FIRST_ATTACK;
    boss4Timer = 60;
    playerX = 100.0f;
    playerY = 850.0f;
    playerInvincible = 1;
    for (int k = 0; k < BOSS4_BALLS; k++) {
        boss4ShotActive[k] = 1;
        boss4ShotX[k] = 500.0f;
        boss4ShotY[k] = 700.0f;
        boss4ShotVelX[k] = boss4ShotVelY[k] = 0.0f;
    }
    Call();
    EXPECT_EQ(SoundLogCount("play data/sound/hammer.mp3 back"), 1);
    EXPECT_EQ(Balls(), BOSS4_BALLS);
}

TEST_F(Witch, InHerSecondStateSheCastsThreeBallsEvery121Calls) {
    boss4State = WITCH_SECOND_ATTACK;
    boss4HpRatio = 0.4f;
    playerX = 100.0f;
    playerY = 850.0f;
    playerInvincible = 1;
    EXPECT_EQ(CastCalls(242), (std::vector<int>{41, 61, 91, 162, 182, 212}));
    // Her timer runs on from the first state into the second.
    SetUp();
    boss4State = WITCH_FIRST_ATTACK;
    boss4Timer = 100;
    boss4HpRatio = 0.5f;
    playerX = 100.0f;
    playerInvincible = 1;
    Call();
    ASSERT_EQ(boss4State, WITCH_SECOND_ATTACK);
    EXPECT_EQ(boss4Timer, 101);
}

TEST_F(Witch, HerBallsLeave128PixelsAboveHerAimedAtThePlayersCorner) {
    // The player 300 right of her and 400 below the casting point: the
    // direction (0.6, 0.8) at 3 or 4.5 pixels a call, one step out already.
    struct Case {
        int state;
        float speed;
    } cases[] = {{1, 3.0f}, {2, 4.5f}};
    for (const Case& c : cases) {
        SetUp();
        boss4State = c.state;
        boss4HpRatio = c.state == 2 ? 0.4f : 1.0f;
        boss4Timer = 60;
        playerX = 400.0f + 300.0f;
        playerY = 800.0f - 128.0f + 400.0f;
        playerInvincible = 1;
        Call();
        ASSERT_EQ(Balls(), 1) << c.state;
        EXPECT_NEAR(boss4ShotVelX[0], 0.6f * c.speed, 1e-4f) << c.state;
        EXPECT_NEAR(boss4ShotVelY[0], 0.8f * c.speed, 1e-4f) << c.state;
        EXPECT_NEAR(boss4ShotX[0], 400.0f + 0.6f * c.speed, 1e-3f) << c.state;
        EXPECT_NEAR(boss4ShotY[0], 800.0f - 128.0f + 0.8f * c.speed, 1e-3f) << c.state;
    }
}

TEST_F(Witch, APauseFreezesTheBallsWhereTheyAre) {
    boss4State = WITCH_FIRST_ATTACK;
    boss4Timer = 60;
    playerX = 100.0f;
    playerY = 850.0f;
    playerInvincible = 1;
    Call();
    ASSERT_EQ(Balls(), 1);
    float x = boss4ShotX[0];
    paused = 1;
    Call(10);
    EXPECT_EQ(boss4ShotX[0], x);
    EXPECT_EQ(boss4Timer, 61);
    paused = 0;
    Call();
    EXPECT_NE(boss4ShotX[0], x);
}

TEST_F(Witch, ABallAimedUpwardIsFreedAboveTheScreen) {
    boss4State = WITCH_FIRST_ATTACK;
    boss4Timer = 60;
    playerX = 400.0f;
    playerY = 0.0f;  // far above the casting point
    playerInvincible = 1;
    Call();
    ASSERT_EQ(Balls(), 1);
    int calls = 0;
    while (boss4ShotActive[0] == 1 && calls < 500) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss4ShotActive[0], 0);
    EXPECT_LT(boss4ShotY[0], -scrollY - 64);
    EXPECT_GE(boss4ShotY[0], -scrollY - 64 - 3.0f);
}

// The fireball is used up in each state, but only states 1 and 2 lose the 25 points.
TEST_F(Witch, FireballsCostHerOnlyWhileSheAttacks) {
    struct Case {
        int state, hp;
    } cases[] = {{0, 2000}, {1, 1975}, {2, 1975}, {3, 2000}};
    for (const Case& c : cases) {
        SetUp();
        boss4State = c.state;
        boss4HpRatio = c.state == 2 ? 0.4f : 1.0f;
        // Measured from 448, 420 is 28 away, inside the 224 that keeps her in state 0; 748 is 300
        // away.
        playerX = c.state == 0 ? 420.0f : 748.0f;  // near enough to keep her waiting
        fireballActive[0] = 1;
        fireballX[0] = 450.0f;
        fireballY[0] = 700.0f;
        Call();
        EXPECT_EQ(fireballActive[0], 0) << c.state;
        EXPECT_EQ(boss4Hp, c.hp) << c.state;
    }
}

TEST_F(Witch, TheBarDecidesHerPhasesAndHerDefeat) {
    boss4State = WITCH_FIRST_ATTACK;
    playerX = 100.0f;
    playerInvincible = 1;
    boss4Hp = 0;
    boss4HpRatio = 0.6f;
    Call();
    EXPECT_EQ(boss4State, WITCH_FIRST_ATTACK);
    boss4HpRatio = 0.5f;
    Call();
    EXPECT_EQ(boss4State, WITCH_SECOND_ATTACK);
    boss4HpRatio = 0.0f;
    Call();
    EXPECT_EQ(boss4State, WITCH_SINKING);
    int calls = 0;
    while (boss4Active == 1 && calls < 200) {
        Call();
        calls++;
    }
    EXPECT_EQ(boss4Active, -1);
    EXPECT_EQ(calls, 81);  // 2 pixels a call from 800 past 960
}

}  // namespace
