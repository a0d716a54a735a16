#include "stage/stage_loader.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/shell_walker.h"

#include "common/fatal.h"
#include "common/play_state.h"
#include "core/map_format.h"
#include "core/movement.h"
#include "core/pickups.h"
#include "core/routes.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "stage/switches.h"

const wchar_t* stageCodeText = L"";
const wchar_t* stageTitleText = L"";
int stageGimmick = GIMMICK_NONE;
int stageBgmWorld = 0;
int stageHasBoss = 0;
int goalPresent = 0;
int goalX = 0;
int goalY = 0;

// Hit points by boss and difficulty.
static const int bossHitPoints[4][3] = {{150, 300, 450}, {300, 600, 900}, {900, 1800, 2700}, {2000, 5000, 8750}};

// Walks one layer of fmfBuffer cell by cell, as the file lays them out.
template <typename Visit>
static void ScanLayer(int firstByte, int endByte, Visit visit) {
    // Cells run left to right, then down. With a map 100 wide, byte 205 of a layer is column 5 of
    // row 2, so x is 160 and y is 64.
    int column = 0, row = 0;
    for (int i = firstByte; i < endByte; i++) {
        visit(fmfBuffer[i], column * 32, row * 32, column, row);
        if (++column == mapWidth) {
            column = 0;
            row++;
        }
    }
}

static void SpawnStarBlock(int code, int x, int y) {
    // A map's contents decide the counts: records beyond a table's capacity
    // are ignored, so the first ones in reading order are kept.
    if (!IsStarBlock(code) || starBlockCount >= MAX_STAR_BLOCKS) return;
    int i = starBlockCount++;
    starBlockX[i] = x;
    starBlockY[i] = y;
    // State 3 marks a hidden block and state 1 one that shows from the start.
    starBlockState[i] = IsHiddenStarBlock(code) ? 3 : 1;
    starBlockBurst[i] = StarBlockBurst(code);
}

static void SpawnFollower(int* xs, int* ys, int* velX, int* velY, int* direction, int* speed, int* frame,
                          int* animTimer, int* alive, int& count, int x, int y) {
    if (count >= MAX_ENEMIES_PER_KIND) return;
    int i = count++;
    xs[i] = x;
    ys[i] = y;
    velX[i] = velY[i] = 0;
    direction[i] = DIR_RIGHT;
    speed[i] = FOLLOWER_START_SPEED;
    frame[i] = animTimer[i] = 0;
    alive[i] = 1;
}

static void SpawnEnemy(int kind, int x, int y, int column, int row) {
    // The kind is the map code itself. A number without a case spawns nothing.
    switch (kind) {
    case 1:
        SpawnFollower(enemy1X, enemy1Y, enemy1VelX, enemy1VelY, enemy1Direction, enemy1Speed, enemy1Frame,
                      enemy1AnimTimer, enemy1Alive, enemy1Count, x, y);
        break;
    case 4:
        // Kind 4 keeps a state where the other two keep an alive flag, so its records start in
        // state 1.
        SpawnFollower(enemy4X, enemy4Y, enemy4VelX, enemy4VelY, enemy4Direction, enemy4Speed, enemy4Frame,
                      enemy4AnimTimer, enemy4State, enemy4Count, x, y);
        break;
    case 5:
        SpawnFollower(enemy5X, enemy5Y, enemy5VelX, enemy5VelY, enemy5Direction, enemy5Speed, enemy5Frame,
                      enemy5AnimTimer, enemy5Alive, enemy5Count, x, y);
        break;
    case 2: {
        if (enemy2Count >= MAX_ENEMIES_PER_KIND) return;
        int i = enemy2Count++;
        enemy2X[i] = x;
        enemy2Y[i] = y;
        enemy2State[i] = 1;
        enemy2ThrowTimer[i] = enemy2DeathTimer[i] = 0;
        // The hammers wait inactive at the thrower's own position.
        for (int h = 0; h < HAMMERS_PER_THROWER; h++) {
            enemy2HammerActive[i][h] = 0;
            enemy2HammerX[i][h] = static_cast<float>(x);
            enemy2HammerY[i][h] = static_cast<float>(y);
            enemy2HammerVelX[i][h] = enemy2HammerVelY[i][h] = 0.0f;
        }
        break;
    }
    case 3: {
        if (enemy3Count >= MAX_ENEMIES_PER_KIND) return;
        int i = enemy3Count++;
        enemy3X[i] = x;
        enemy3Y[i] = y;
        // Starts to the right at the walking speed of 2; state 0 in the next line is the walking
        // state of the shell walker.
        enemy3VelX[i] = 2;
        enemy3VelY[i] = enemy3State[i] = enemy3Frame[i] = enemy3AnimTimer[i] = enemy3HitCount[i] = 0;
        enemy3Alive[i] = 1;
        static const float pieceDX[4] = {0, 16, 0, 16}, pieceDY[4] = {0, 0, 16, 16};
        static const float pieceVelX[4] = {-5, 5, -3.5f, 3.5f}, pieceVelY[4] = {-4, -4, -2.5f, -2.5f};
        // The shell walker sets the piece positions again when it breaks, but not their speeds, so
        // these are the ones the pieces fly off with. Gravity changes them during the flight,
        // which is why they are written anew for each spawned walker.
        for (int p = 0; p < 4; p++) {
            enemy3PieceX[p][i] = x + pieceDX[p];
            enemy3PieceY[p][i] = y + pieceDY[p];
            enemy3PieceVelX[p][i] = pieceVelX[p];
            enemy3PieceVelY[p][i] = pieceVelY[p];
        }
        break;
    }
    case 6: {
        if (enemy6Count >= MAX_ENEMIES_PER_KIND) return;
        int i = enemy6Count++;
        enemy6X[i] = static_cast<float>(x);
        enemy6Y[i] = static_cast<float>(y);
        enemy6VelX[i] = enemy6VelY[i] = enemy6Phase[i] = 0.0f;
        enemy6Alive[i] = 1;
        break;
    }
    case 7: {
        if (enemy7Count >= MAX_ENEMIES_PER_KIND) return;
        int i = enemy7Count++;
        enemy7X[i] = static_cast<float>(x);
        // The starting height is kept apart from the current one, which can then change without
        // losing it.
        enemy7Y[i] = enemy7HomeY[i] = static_cast<float>(y);
        enemy7Column[i] = column;
        enemy7Row[i] = row;
        enemy7VelX[i] = enemy7VelY[i] = 0.0f;
        enemy7State[i] = enemy7WaitTimer[i] = 0;
        enemy7Alive[i] = 1;
        break;
    }
    case 8: {
        if (enemy8Count >= MAX_ENEMIES_PER_KIND) return;
        int i = enemy8Count++;
        enemy8X[i] = static_cast<float>(x);
        enemy8Y[i] = static_cast<float>(y);
        enemy8VelX[i] = enemy8VelY[i] = enemy8Phase[i] = 0.0f;
        enemy8Frame[i] = enemy8AnimTimer[i] = enemy8FireTimer[i] = 0;
        enemy8Alive[i] = 1;
        for (int s = 0; s < ENEMY8_SHOTS; s++) {
            enemy8ShotActive[i][s] = enemy8ShotFrame[i][s] = enemy8ShotAnimTimer[i][s] = 0;
            enemy8ShotAngle[i][s] = enemy8ShotVelX[i][s] = enemy8ShotVelY[i][s] = 0.0f;
            // The shots wait inactive 32 pixels right of and below the enemy's corner.
            enemy8ShotX[i][s] = static_cast<float>(x + 32);
            enemy8ShotY[i][s] = static_cast<float>(y + 32);
        }
        break;
    }
    }
}

// Fills the fields the four bosses have in common. They come in by reference because each boss
// keeps its own set of globals.
static void SpawnBossStatus(int boss, int& state, int& active, int& hpMax, int& hp, int& hpShown, float& ratio) {
    // -1 is the sleeping state; the sea urchin, for one, leaves it when the player enters its wake
    // box.
    state = -1;
    active = 1;
    // Bosses count from 1 and the table rows from 0: boss 2 at difficulty 1 gets 600 points. The
    // shown value starts equal to the real one, so the bar begins full.
    hpMax = hp = hpShown = bossHitPoints[boss - 1][difficulty];
    ratio = 1.0f;
    stageHasBoss = 1;
}

static void SpawnBoss(int boss, int x, int y) {
    switch (boss) {
    case 1:
        boss1X = x;
        boss1Y = boss1HomeY = y;
        boss1Frame = 0;
        for (int i = 0; i < BOSS1_HAMMERS; i++) {
            boss1ShotActive[i] = 0;
            boss1ShotX[i] = static_cast<float>(x);
            boss1ShotY[i] = static_cast<float>(y);
            boss1ShotVelX[i] = boss1ShotVelY[i] = 0.0f;
        }
        boss1Hurt = boss1HurtTimer = 0;
        SpawnBossStatus(1, boss1State, boss1Active, boss1HpMax, boss1Hp, boss1HpShown, boss1HpRatio);
        break;
    case 2:
        boss2X = static_cast<float>(x);
        boss2Y = static_cast<float>(y);
        boss2VelX = boss2VelY = 0.0f;
        boss2Angry = boss2Timer = boss2HitCount = 0;
        for (int i = 0; i < BOSS2_SPINES; i++)
            boss2SpineX[i] = boss2SpineY[i] = boss2SpineVelX[i] = boss2SpineVelY[i] = 0.0f;
        boss2Hurt = boss2HurtTimer = 0;
        SpawnBossStatus(2, boss2State, boss2Active, boss2HpMax, boss2Hp, boss2HpShown, boss2HpRatio);
        break;
    case 3:
        boss3X = static_cast<float>(x);
        boss3Y = static_cast<float>(y);
        boss3VelX = boss3VelY = 0.0f;
        boss3Hurt = boss3HurtTimer = 0;
        SpawnBossStatus(3, boss3State, boss3Active, boss3HpMax, boss3Hp, boss3HpShown, boss3HpRatio);
        break;
    case 4:
        boss4X = static_cast<float>(x);
        boss4Y = static_cast<float>(y);
        boss4Timer = 0;
        for (int i = 0; i < BOSS4_BALLS; i++) {
            boss4ShotActive[i] = 0;
            boss4ShotAngle[i] = boss4ShotVelX[i] = boss4ShotVelY[i] = 0.0f;
            boss4ShotX[i] = static_cast<float>(x);
            boss4ShotY[i] = static_cast<float>(y - 256);
        }
        SpawnBossStatus(4, boss4State, boss4Active, boss4HpMax, boss4Hp, boss4HpShown, boss4HpRatio);
        break;
    }
}

static void SpawnLift(int kind, int direction, int x, int y) {
    if (liftCount >= MAX_LIFTS) return;
    int i = liftCount++;
    liftKind[i] = kind;
    liftDirection[i] = direction;
    // The place on the map is stored twice, so the starting point survives when the lift moves.
    liftX[i] = liftInitX[i] = x;
    liftY[i] = liftInitY[i] = y;
    liftVelX[i] = liftVelY[i] = 0;
    liftActive[i] = 1;
    liftState[i] = 0;
    liftRidden[i] = -1;
    liftWaitTimer[i] = 0;
}

static void SpawnObject(int code, int x, int y, int column, int row) {
    if (IsEnemy(code)) {
        SpawnEnemy(code, x, y, column, row);
    } else if (IsBoss(code)) {
        SpawnBoss(code - 8, x, y);
    } else if (IsLift(code)) {
        SpawnLift(code % 2 == 1 ? 1 : 2, LiftFirstDirection(code), x, y);
    } else if (code == OBJ_GOAL) {
        goalPresent = 1;
        goalX = x;
        goalY = y - GOAL_FLAG_RISE;
    } else if (code == OBJ_STAR && placedStarCount < MAX_PLACED_STARS) {
        int i = placedStarCount++;
        placedStarX[i] = x + PLACED_STAR_INSET;
        placedStarY[i] = y + PLACED_STAR_INSET;
        placedStarActive[i] = 1;
    } else if (code == OBJ_TIMED_STAR && timedStarCount < MAX_PLACED_STARS) {
        int i = timedStarCount++;
        timedStarX[i] = x + PLACED_STAR_INSET;
        timedStarY[i] = y + PLACED_STAR_INSET;
        timedStarActive[i] = 1;
    } else if (code == OBJ_HEART && heartCount < MAX_PLACED_STARS) {
        int i = heartCount++;
        heartX[i] = x;
        heartY[i] = y;
        heartActive[i] = 1;
    } else if (code == OBJ_START) {
        playerX = static_cast<float>(x);
        playerY = static_cast<float>(y - 32);
        scrollX = 304.0f - playerX;
        scrollY = 240.0f - playerY;
    }
}

// Turns, speed changes and stops share this table, told apart by the stored code alone.
// RecordMarker therefore converts the map codes into one common numbering.
static void AddRouteMarker(int x, int y, int storedCode) {
    if (routeMarkerCount >= MAX_ROUTE_MARKERS) return;
    int i = routeMarkerCount++;
    routeMarkerX[i] = x;
    routeMarkerY[i] = y;
    routeMarkerCode[i] = storedCode;
}

static void RecordMarker(int code, int x, int y) {
    if (IsExitMarker(code)) {
        pipeExitX[PipeOfExit(code)] = x;
        pipeExitY[PipeOfExit(code)] = y;
    } else if (int stored = StoredRouteMarkerCode(code); stored != MARKER_NONE) {
        AddRouteMarker(x, y, stored);
    }
}

void LoadStage(int n) {
    // No menu produces another number; a damaged value must not index the
    // stage table.
    const StageDefinition* row = nullptr;
    if (n == DEMO_STAGE) row = &demoStageDefinition;
    else if (n >= 1 && n <= STAGE_COUNT) row = &stageDefinitions[n];
    else ShowFatalError(L"ステージの読み込みに失敗しました。");

    stageCodeText = row->codeText;
    stageTitleText = row->title;
    backgroundIndex = areaBackgroundIndex = row->backgroundIndex;
    stageGimmick = row->gimmick;
    // A negative value keeps the music world of the stage loaded before.
    if (row->musicWorld >= 0) stageBgmWorld = row->musicWorld;

    wchar_t path[32];
    GetStageMapPath(difficulty, n, path, 32);
    // Has to come before the scans, which depend on the buffer, the layer sizes and the map width.
    ReadStageMap(path);

    // Only the counts are reset. The old records may stay, since a spawn overwrites its slot and
    // nothing counted reaches past the new total.
    enemy1Count = enemy2Count = enemy3Count = enemy4Count = 0;
    enemy5Count = enemy6Count = enemy7Count = enemy8Count = 0;
    routeMarkerCount = starBlockCount = liftCount = 0;
    placedStarCount = timedStarCount = heartCount = 0;
    goalPresent = 0;

    ScanLayer(0, fmfLayerSize, [](int code, int x, int y, int, int) { SpawnStarBlock(code, x, y); });
    ScanLayer(fmfLayerSize, 2 * fmfLayerSize,
              [](int code, int x, int y, int column, int row) { SpawnObject(code, x, y, column, row); });
    // The marker layer is read to the end of the data rather than for one layer's size.
    ScanLayer(2 * fmfLayerSize, fmfDataSize, [](int code, int x, int y, int, int) { RecordMarker(code, x, y); });

    // Clears the whole table, not just the slots the difficulty allows, so no fireball from the
    // previous stage stays in flight.
    for (int i = 0; i < FIREBALL_SLOTS; i++) {
        fireballActive[i] = fireballLife[i] = 0;
        fireballX[i] = fireballY[i] = fireballVelX[i] = fireballVelY[i] = 0.0f;
    }
    // The limit on usable slots: 8 on easy and 6 otherwise. Loops such as the shell walker's
    // fireball test run up to this number.
    maxFireballs = difficulty == DIFFICULTY_EASY ? 8 : 6;
    switchAActive = switchATimer = switchBActive = switchBTimer = switchCActive = switchCTimer = 0;
}

void ResetStageAfterLoad(bool demo) {
    ResetCameraForStage();
    ResetPickupsForStage();
    ResetPipesForStage();
    ResetAirForStage();
    ResetCollisionForStage();
    ResetPlayerForStage(demo);
    ResetInvincibilityForStage();
    ResetWindForStage();
}
