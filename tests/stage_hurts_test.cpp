// Everything that can hurt the player, as one table: each enemy's body, the
// projectiles, the bosses and the hurt and poison tiles, each touching a
// player who is open, invincible or behind the barrier; and the stomps that
// harm the enemy instead of the player.
#include <gtest/gtest.h>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/boar.h"
#include "stage/bosses.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/mole.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/sea_urchin.h"
#include "stage/shell_walker.h"
#include "stage/stage_table.h"
#include "stage/witch.h"
#include "support/enemy_fixture.h"
#include "support/play_globals.h"

namespace {

// The player stands here; each case puts what hurts on him.
constexpr float PX = 320.0f, PY = 200.0f;

void Follower(int* x, int* y, int* velX, int* velY, int* direction, int* speed, int* frame, int* timer, int* present,
              int& count) {
    int i = count++;
    x[i] = static_cast<int>(PX);
    y[i] = static_cast<int>(PY) + 30;
    velX[i] = velY[i] = frame[i] = timer[i] = 0;
    direction[i] = DIR_RIGHT;
    speed[i] = 2;
    present[i] = 1;
}

void Thrower(float x, float y) {
    int i = enemy2Count++;
    enemy2X[i] = static_cast<int>(x);
    enemy2Y[i] = static_cast<int>(y);
    enemy2State[i] = 1;
    enemy2ThrowTimer[i] = enemy2DeathTimer[i] = 0;
    for (int m = 0; m < HAMMERS_PER_THROWER; m++) enemy2HammerActive[i][m] = 0;
}

void Walker(int x, int y) {
    int i = enemy3Count++;
    enemy3X[i] = x;
    enemy3Y[i] = y;
    enemy3VelX[i] = 2;
    enemy3State[i] = 0;
    enemy3Alive[i] = 1;
    enemy3HitCount[i] = enemy3Frame[i] = enemy3AnimTimer[i] = 0;
}

void BigFlyer(float x, float y) {
    int i = enemy8Count++;
    enemy8X[i] = x;
    enemy8Y[i] = y;
    enemy8Phase[i] = 0.0f;
    enemy8FireTimer[i] = enemy8Frame[i] = enemy8AnimTimer[i] = 0;
    enemy8Alive[i] = 1;
    for (int k = 0; k < ENEMY8_SHOTS; k++) enemy8ShotActive[i][k] = 0;
}

// The mole at the top of its climb, its corner at (x, y).
void MoleAtTop(float x, float y) {
    boss1Active = 1;
    boss1State = MOLE_ATTACKING;
    boss1X = static_cast<int>(x);
    boss1Y = static_cast<int>(y);
    boss1HomeY = boss1Y + 96;
    boss1Hp = boss1HpMax = boss1HpShown = 300;
    boss1HpRatio = 1.0f;
    boss1Hurt = boss1HurtTimer = boss1Frame = 0;
    for (int k = 0; k < BOSS1_HAMMERS; k++) boss1ShotActive[k] = 0;
}

// The sea urchin circling, its corner at (x, y).
void SeaUrchin(float x, float y) {
    boss2Active = 1;
    boss2State = URCHIN_UP_RIGHT_SIDE;
    boss2X = x;
    boss2Y = y;
    boss2VelX = boss2VelY = 0.0f;
    boss2Angry = boss2Timer = boss2HitCount = boss2Hurt = boss2HurtTimer = 0;
    boss2Hp = boss2HpMax = boss2HpShown = 300;
    boss2HpRatio = 1.0f;
    for (int k = 0; k < BOSS2_SPINES; k++) {
        boss2SpineX[k] = boss2SpineY[k] = -3000.0f;
        boss2SpineVelX[k] = boss2SpineVelY[k] = 0.0f;
    }
}

// The boar charging left, above its floor line.
void Boar(float x, float y) {
    boss3Active = 1;
    boss3State = BOAR_CHARGE_LEFT;
    boss3X = x;
    boss3Y = y;
    boss3VelX = boss3VelY = 0.0f;
    boss3Hurt = boss3HurtTimer = 0;
    boss3Hp = boss3HpMax = boss3HpShown = 900;
    boss3HpRatio = 1.0f;
}

// The witch in her first attack state, between two casts.
void Witch(float x, float y) {
    boss4Active = 1;
    boss4State = WITCH_FIRST_ATTACK;
    boss4X = x;
    boss4Y = y;
    boss4Timer = 0;
    boss4Hp = boss4HpMax = boss4HpShown = 2000;
    boss4HpRatio = 1.0f;
    for (int k = 0; k < BOSS4_BALLS; k++) boss4ShotActive[k] = 0;
}

// ---- What each case puts on the player ---------------------------------------

void Kind1() {
    Follower(enemy1X, enemy1Y, enemy1VelX, enemy1VelY, enemy1Direction, enemy1Speed, enemy1Frame, enemy1AnimTimer,
             enemy1Alive, enemy1Count);
}
void ThrowerBody() { Thrower(PX, PY + 30); }
void Hammer() {
    Thrower(PX + 300, PY);
    enemy2HammerActive[0][0] = 1;
    enemy2HammerX[0][0] = PX;
    enemy2HammerY[0][0] = PY + 20;
    enemy2HammerVelX[0][0] = enemy2HammerVelY[0][0] = 0.0f;
}
void WalkerBody() { Walker(static_cast<int>(PX) + 10, static_cast<int>(PY) + 30); }
void Kind4() {
    Follower(enemy4X, enemy4Y, enemy4VelX, enemy4VelY, enemy4Direction, enemy4Speed, enemy4Frame, enemy4AnimTimer,
             enemy4State, enemy4Count);
}
void Kind5() {
    Follower(enemy5X, enemy5Y, enemy5VelX, enemy5VelY, enemy5Direction, enemy5Speed, enemy5Frame, enemy5AnimTimer,
             enemy5Alive, enemy5Count);
}
void Kind6() {
    enemy6Count = 1;
    enemy6X[0] = PX - 10;
    enemy6Y[0] = PY + 20;
    enemy6Phase[0] = enemy6VelX[0] = 0.0f;
    enemy6Alive[0] = 1;
    hasFirePower = 1;
}
void Jumper() {
    enemy7Count = 1;
    enemy7X[0] = PX;
    enemy7Y[0] = enemy7HomeY[0] = PY + 20;
    enemy7VelX[0] = enemy7VelY[0] = 0.0f;
    enemy7State[0] = enemy7WaitTimer[0] = 0;
    enemy7Alive[0] = 1;
}
// The player near the right end of the body's 116-pixel box.
void BigFlyerBody() { BigFlyer(PX - 88, PY - 20); }
void BigFlyerShot() {
    BigFlyer(PX + 500, PY + 300);
    enemy8ShotActive[0][2] = 1;
    enemy8ShotX[0][2] = PX + 10;
    enemy8ShotY[0][2] = PY + 10;
    enemy8ShotVelX[0][2] = enemy8ShotVelY[0][2] = 0.0f;
}
void MoleBody() { MoleAtTop(PX - 40, PY - 50); }
void MoleHammer() {
    MoleAtTop(PX + 600, PY + 300);
    boss1State = MOLE_ASLEEP;
    boss1ShotActive[4] = 1;
    boss1ShotX[4] = PX;
    boss1ShotY[4] = PY + 20;
    boss1ShotVelX[4] = boss1ShotVelY[4] = 0.0f;
}
void UrchinBody() { SeaUrchin(PX - 40, PY - 20); }
// Jumping up into its top.
void UrchinTop() {
    SeaUrchin(PX - 40, PY + 44);
    playerVelY = -3.0f;
}
void UrchinSpine() {
    SeaUrchin(PX + 400, PY + 300);
    boss2SpineX[3] = PX + 10;
    boss2SpineY[3] = PY + 30;
}
void BoarBody() { Boar(PX - 50, PY + 50); }
void WitchBody() { Witch(PX - 40, PY + 20); }
void WitchBall() {
    Witch(PX + 500, PY + 400);
    boss4ShotActive[6] = 1;
    boss4ShotX[6] = PX + 10;
    boss4ShotY[6] = PY + 30;
    boss4ShotVelX[6] = boss4ShotVelY[6] = 0.0f;
}
// A tile in the player's column, his left and right sides against it.
void HurtTile() { tileMap[10][7][0] = 20; }
void PoisonTile() { tileMap[10][7][0] = 13; }

// ---- Stomps: the thing below a falling player, and whether it was harmed ------

void StompThrower() { Thrower(PX, PY + 50); }
bool ThrowerSquashed() { return enemy2State[0] == 2; }
void StompWalker() {
    Walker(static_cast<int>(PX), static_cast<int>(PY) + 56);
    for (int c = 0; c < 20; c++) tileMap[c][9][0] = 24;  // its floor
}
bool WalkerInItsShell() { return enemy3State[0] == 4; }
void StompMole() { MoleAtTop(PX - 40, PY + 10); }
bool MoleLost50() { return boss1Hp == 250; }
void StompUrchin() { SeaUrchin(PX - 40, PY + 44); }
bool UrchinLost75() { return boss2Hp == 225; }
void StompBoar() { Boar(PX - 50, PY + 110); }
bool BoarLost150() { return boss3Hp == 750; }

void Enemies() { UpdateEnemies(); }
void Bosses() { UpdateBosses(); }
void Tiles() { CollidePlayerWithTiles(); }

struct Hurt {
    const char* what;
    void (*place)();
    void (*frame)();
    int lives;             // what a touch takes from an open player
    int invincibleFrames;  // what it leaves him
    bool ignoresInvincibility;
    bool consultsBarrier;
    void (*stomp)();  // none where nothing stomps it
    bool (*stomped)();
};

// what; put on him; one frame; lives; invincible frames; ignores
// invincibility; consults the barrier; the stomp and what it harmed
const Hurt HURTS[] = {
    {"kind 1", Kind1, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"kind 2 thrower", ThrowerBody, Enemies, 1, 120, false, true, StompThrower, ThrowerSquashed},
    {"kind 2 hammer", Hammer, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"kind 3 walker", WalkerBody, Enemies, 1, 120, false, true, StompWalker, WalkerInItsShell},
    {"kind 4", Kind4, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"kind 5 catch", Kind5, Enemies, 1, 240, false, true, nullptr, nullptr},
    {"kind 6 slows", Kind6, Enemies, 0, 0, true, true, nullptr, nullptr},
    {"kind 7 jumper", Jumper, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"kind 8 body", BigFlyerBody, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"kind 8 shot", BigFlyerShot, Enemies, 1, 120, false, true, nullptr, nullptr},
    {"mole body", MoleBody, Bosses, 1, 120, false, true, StompMole, MoleLost50},
    {"mole hammer", MoleHammer, Bosses, 1, 120, false, true, nullptr, nullptr},
    {"sea urchin body", UrchinBody, Bosses, 1, 120, false, true, StompUrchin, UrchinLost75},
    {"sea urchin top", UrchinTop, Bosses, 1, 120, false, true, nullptr, nullptr},
    {"sea urchin spine", UrchinSpine, Bosses, 1, 120, false, true, nullptr, nullptr},
    {"boar", BoarBody, Bosses, 1, 120, false, true, StompBoar, BoarLost150},
    {"witch body", WitchBody, Bosses, 1, 120, false, true, nullptr, nullptr},
    {"witch ball", WitchBall, Bosses, 1, 120, false, true, nullptr, nullptr},
    {"hurt tile", HurtTile, Tiles, 1, 120, false, false, nullptr, nullptr},
    {"poison tile", PoisonTile, Tiles, 1, 120, true, false, nullptr, nullptr},
};

enum Guard { OPEN, INVINCIBLE, BARRIER };

class Hurts : public EnemyWorld {
protected:
    static void SetUpTestSuite() { LoadLoggedSounds("stage_hurts_test"); }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::test::SetArchivePath("");
    }
    void SetUp() override {
        EnemyWorld::SetUp();
        seEnabled = 1;
        playerX = PX;
        playerY = PY;
        ClearSoundLog();
    }
    static int DamageSounds() { return SoundLogCount("play data/sound/statusdown.mp3 back"); }
};

TEST_F(Hurts, EachThingHurtsAnOpenPlayerOnceAndSparesAGuardedOne) {
    for (const Hurt& c : HURTS) {
        for (Guard guard : {OPEN, INVINCIBLE, BARRIER}) {
            SetUp();
            playerInvincible = guard == INVINCIBLE ? 1 : 0;
            playerInvincibleTimer = guard == INVINCIBLE ? 50 : 0;
            barrierActive = guard == BARRIER ? 1 : 0;
            barrierHits = guard == BARRIER ? 3 : 0;
            c.place();
            const char* const guards[] = {"open", "invincible", "barrier"};
            SCOPED_TRACE(testing::Message() << c.what << ", " << guards[guard]);
            bool touched = guard == OPEN || (guard == INVINCIBLE && c.ignoresInvincibility) ||
                           (guard == BARRIER && !c.consultsBarrier);
            bool barrierHit = guard == BARRIER && c.consultsBarrier;
            // Touching for two frames costs no more than the first did.
            for (int frame = 1; frame <= 2; frame++) {
                c.frame();
                EXPECT_EQ(Life(), DEFAULT_LIFE - (touched ? c.lives : 0)) << "frame " << frame;
                EXPECT_EQ(DamageSounds(), touched ? 1 : 0) << "frame " << frame;
                EXPECT_EQ(barrierHits, barrierHit ? 2 : guard == BARRIER ? 3 : 0) << "frame " << frame;
            }
            if (guard == OPEN) {
                EXPECT_EQ(playerInvincibleTimer, c.invincibleFrames);
                EXPECT_EQ(playerInvincible, c.invincibleFrames > 0 ? 1 : 0);
            }
            if (c.place == Kind6) {
                // It takes the fire power instead of a life; the barrier spares it.
                EXPECT_EQ(playerSlowed, guard == BARRIER ? 0 : 1);
                EXPECT_EQ(hasFirePower, guard == BARRIER ? 1 : 0);
            }
        }
    }
}

TEST_F(Hurts, AStompHarmsTheEnemyAndNotThePlayer) {
    for (const Hurt& c : HURTS) {
        if (c.stomp == nullptr) continue;
        SetUp();
        c.stomp();
        playerVelY = 2.0f;
        c.frame();
        EXPECT_TRUE(c.stomped()) << c.what;
        EXPECT_EQ(Life(), DEFAULT_LIFE) << c.what;
        EXPECT_EQ(DamageSounds(), 0) << c.what;
        EXPECT_LT(playerVelY, 0.0f) << c.what << ": the player bounces";
        // Down in the next frame against its body, he is spared while it is
        // squashed, a shell or stunned.
        playerY = PY + 40;
        playerVelY = 0.0f;
        c.frame();
        EXPECT_EQ(Life(), DEFAULT_LIFE) << c.what;
    }
}

}  // namespace
