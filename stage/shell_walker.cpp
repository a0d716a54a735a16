#include "stage/shell_walker.h"
#include "stage/invincibility.h"

#include <cstdlib>

#include "common/play_state.h"
#include "core/walker.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"

int enemy3X[MAX_ENEMIES_PER_KIND], enemy3Y[MAX_ENEMIES_PER_KIND], enemy3VelX[MAX_ENEMIES_PER_KIND];
int enemy3VelY[MAX_ENEMIES_PER_KIND], enemy3State[MAX_ENEMIES_PER_KIND], enemy3Alive[MAX_ENEMIES_PER_KIND];
int enemy3HitCount[MAX_ENEMIES_PER_KIND], enemy3Frame[MAX_ENEMIES_PER_KIND], enemy3AnimTimer[MAX_ENEMIES_PER_KIND];
float enemy3PieceX[4][MAX_ENEMIES_PER_KIND], enemy3PieceY[4][MAX_ENEMIES_PER_KIND];
float enemy3PieceVelX[4][MAX_ENEMIES_PER_KIND], enemy3PieceVelY[4][MAX_ENEMIES_PER_KIND];
int enemy3Count = 0;

constexpr int WALKING = WALKER_WALKING;
constexpr int SHELL_AT_REST = WALKER_AT_REST;
constexpr int SHELL_SLIDING = WALKER_SLIDING;
constexpr int BREAKING = WALKER_BREAKING;
constexpr int WALK_SPEED = WALKER_WALK_SPEED;
constexpr int SLIDE_SPEED = WALKER_SLIDE_SPEED;
constexpr int HITS_TO_BREAK = 12;
constexpr int STRUCK_BY_A_SHELL = 255;
constexpr float PIECE_GRAVITY = 0.3f;

static bool InRange(float value, float low, float high) { return value >= low && value <= high; }

// The terrain rules are the core's, which the map checker follows too.
static void TerrainStep(int i) {
    WalkerBody body;
    body.x = enemy3X[i];
    body.y = enemy3Y[i];
    body.velX = enemy3VelX[i];
    body.state = enemy3State[i];
    body.hitCount = enemy3HitCount[i];
    StepWalkerTerrain(body, StageGrid());
    enemy3X[i] = body.x;
    enemy3Y[i] = body.y;
    enemy3VelX[i] = body.velX;
    enemy3HitCount[i] = body.hitCount;
}

static void PlayerTests(int i) {
    float x = static_cast<float>(enemy3X[i]);
    float y = static_cast<float>(enemy3Y[i]);
    bool above = InRange(playerX, x - 28, x + 28);
    if (above && InRange(playerY, y - 56, y - 48) && enemy3State[i] == SHELL_SLIDING && playerVelY > 0) {
        enemy3State[i] = SHELL_AT_REST;
        enemy3VelX[i] = 0;
        playerVelY = -6.0f;
        playerY = y - 58;
    }
    if (above && InRange(playerY, y - 60, y + 8) && enemy3State[i] == SHELL_AT_REST && playerVelY > 0) {
        enemy3State[i] = SHELL_SLIDING;
        // A player right above the shell sends it left.
        enemy3VelX[i] = playerX <= x - 15 ? SLIDE_SPEED : -SLIDE_SPEED;
        playerVelY = -3.0f;
    }
    bool pushable = InRange(playerY, y - 60, y + 8) && enemy3State[i] == SHELL_SLIDING && enemy3VelX[i] != 0;
    if (pushable && InRange(playerX, x - 28, x - 18)) {
        playerVelX = playerFacing == 0 ? -3.0f : -5.0f;
        enemy3VelX[i] = SLIDE_SPEED;
    }
    if (pushable && InRange(playerX, x + 18, x + 28)) {
        playerVelX = playerFacing == 1 ? 3.0f : 5.0f;
        enemy3VelX[i] = -SLIDE_SPEED;
    }
    // Fireballs vanish in it in every state and do it no harm.
    for (int j = 0; j < maxFireballs; j++) {
        if (fireballActive[j] != 1) continue;
        if (fireballX[j] > x - 28 && fireballX[j] < x + 28 && fireballY[j] > y - 28 && fireballY[j] < y + 28) {
            fireballActive[j] = 0;
        }
    }
    if (enemy3State[i] == BREAKING) return;
    if (above && InRange(playerY, y - 56, y - 48) && playerVelY > 0 && enemy3State[i] == WALKING) {
        enemy3State[i] = SHELL_AT_REST;
        playerVelY = -6.0f;
        playerY = y - 58;
    }
    // A shell, resting or sliding, never hurts.
    if (above && InRange(playerY, y - 56, y + 24) && enemy3State[i] == WALKING && playerInvincible == 0) {
        ApplyDamageRule();
    }
}

// Turns walker `turning` away from walker `other` when they are 24 to 30
// pixels apart; a resting shell is not turned.
static void TurnAwayFrom(int turning, int other) {
    int state = enemy3State[turning];
    if (state != WALKING && state != SHELL_SLIDING) return;
    if (std::abs(enemy3Y[turning] - enemy3Y[other]) > 32) return;
    int speed = state == WALKING ? WALK_SPEED : SLIDE_SPEED;
    int x = enemy3X[turning];
    int otherX = enemy3X[other];
    if (otherX - 30 <= x && x <= otherX - 24) enemy3VelX[turning] = -speed;
    if (otherX + 24 <= x && x <= otherX + 30) enemy3VelX[turning] = speed;
}

// Exactly 32 pixels apart: a walker that meets a shell breaks, a resting
// shell breaks when a sliding one meets it, two sliding shells break each
// other. `right` is the walker on the right.
static void Blow(int right, int left) {
    if (enemy3X[right] != enemy3X[left] + 32 || std::abs(enemy3Y[right] - enemy3Y[left]) > 32) return;
    int r = enemy3State[right];
    int l = enemy3State[left];
    bool leftShell = l == SHELL_AT_REST || l == SHELL_SLIDING;
    if (r == WALKING && leftShell) enemy3HitCount[right] = STRUCK_BY_A_SHELL;
    if (r == SHELL_SLIDING && (l == WALKING || l == SHELL_AT_REST)) enemy3HitCount[left] = STRUCK_BY_A_SHELL;
    if (r == SHELL_SLIDING && l == SHELL_SLIDING) enemy3HitCount[left] = enemy3HitCount[right] = STRUCK_BY_A_SHELL;
    if (r == SHELL_AT_REST && l == WALKING) enemy3HitCount[left] = STRUCK_BY_A_SHELL;
    if (r == SHELL_AT_REST && l == SHELL_SLIDING) enemy3HitCount[right] = STRUCK_BY_A_SHELL;
}

void ShellWalkerContact(int i, int a) {
    if (enemy3Alive[a] != 1) return;
    TurnAwayFrom(i, a);
    TurnAwayFrom(a, i);
    Blow(i, a);
}

// ---- Which walkers can touch ------------------------------------------------
// Every contact needs two walkers at most 32 pixels apart both ways, so a
// walker meets only those of its own 32-pixel column and the two beside it.
// The walkers alive when a frame begins are kept in one list per column
// (columns hashed into CONTACT_BUCKETS lists), each list in slot order, and a
// walker that moves is put into its new column's list at once: a walker's
// contacts then visit the walkers that can touch it in slot order, as a pass
// over every slot would, and skip only those that cannot.
constexpr int CONTACT_BUCKETS = 2048;  // a power of two, and more than three columns
constexpr int NO_WALKER = -1;
static int bucketFirst[CONTACT_BUCKETS];
static int bucketOfWalker[MAX_ENEMIES_PER_KIND];
static int nextInBucket[MAX_ENEMIES_PER_KIND];
static int previousInBucket[MAX_ENEMIES_PER_KIND];

static int BucketOfX(int x) { return (x >> 5) & (CONTACT_BUCKETS - 1); }

void IndexShellWalkers() {
    static int bucketLast[CONTACT_BUCKETS];
    for (int b = 0; b < CONTACT_BUCKETS; b++) bucketFirst[b] = bucketLast[b] = NO_WALKER;
    for (int i = 0; i < enemy3Count; i++) {
        bucketOfWalker[i] = NO_WALKER;
        if (enemy3Alive[i] != 1) continue;
        int b = BucketOfX(enemy3X[i]);
        bucketOfWalker[i] = b;
        nextInBucket[i] = NO_WALKER;
        previousInBucket[i] = bucketLast[b];
        if (bucketLast[b] == NO_WALKER) bucketFirst[b] = i;
        else nextInBucket[bucketLast[b]] = i;
        bucketLast[b] = i;
    }
}

void ShellWalkerMoved(int i) {
    int from = bucketOfWalker[i];
    int to = BucketOfX(enemy3X[i]);
    if (from == NO_WALKER || from == to) return;
    if (previousInBucket[i] == NO_WALKER) bucketFirst[from] = nextInBucket[i];
    else nextInBucket[previousInBucket[i]] = nextInBucket[i];
    if (nextInBucket[i] != NO_WALKER) previousInBucket[nextInBucket[i]] = previousInBucket[i];
    int before = NO_WALKER;
    int after = bucketFirst[to];
    while (after != NO_WALKER && after < i) {
        before = after;
        after = nextInBucket[after];
    }
    previousInBucket[i] = before;
    nextInBucket[i] = after;
    if (before == NO_WALKER) bucketFirst[to] = i;
    else nextInBucket[before] = i;
    if (after != NO_WALKER) previousInBucket[after] = i;
    bucketOfWalker[i] = to;
}

void ContactsWithNearbyWalkers(int i) {
    // The three columns' lists merged in slot order.
    int next[3];
    for (int k = 0; k < 3; k++) next[k] = bucketFirst[BucketOfX(enemy3X[i] + (k - 1) * 32)];
    for (;;) {
        int k = -1;
        for (int c = 0; c < 3; c++)
            if (next[c] != NO_WALKER && (k < 0 || next[c] < next[k])) k = c;
        if (k < 0) return;
        int a = next[k];
        next[k] = nextInBucket[a];
        // Columns that share a list, far apart, are told apart here.
        long long dx = static_cast<long long>(enemy3X[a]) - enemy3X[i];
        long long dy = static_cast<long long>(enemy3Y[a]) - enemy3Y[i];
        if (dx >= -32 && dx <= 32 && dy >= -32 && dy <= 32) ShellWalkerContact(i, a);
    }
}

static void BreakWhenStruck(int i) {
    if (enemy3HitCount[i] < HITS_TO_BREAK || enemy3State[i] == BREAKING || enemy3Alive[i] != 1) return;
    enemy3State[i] = BREAKING;
    const int pieceDX[4] = {0, 16, 0, 16};
    const int pieceDY[4] = {0, 0, 16, 16};
    for (int p = 0; p < 4; p++) {
        enemy3PieceX[p][i] = static_cast<float>(enemy3X[i] + pieceDX[p]);
        enemy3PieceY[p][i] = static_cast<float>(enemy3Y[i] + pieceDY[p]);
    }
    // With the blue-star table full the walker breaks without leaving one.
    DropBlueStar(static_cast<float>(enemy3X[i]), static_cast<float>(enemy3Y[i]));
}

static void DrawWalker(int i, bool running) {
    int screenX = static_cast<int>(enemy3X[i] + scrollX);
    int screenY = static_cast<int>(enemy3Y[i] + scrollY);
    int sheet = textureHandles[TEX_ENEMY3];
    switch (enemy3State[i]) {
    case WALKING:
        DrawRectGraph(screenX, screenY, enemy3Frame[i] * 32, 0, 32, 32, sheet, TRUE, enemy3VelX[i] > 0 ? TRUE : FALSE);
        break;
    case SHELL_AT_REST:
    case SHELL_SLIDING: DrawRectGraph(screenX, screenY, 96, 0, 32, 32, sheet, TRUE, FALSE); break;
    case BREAKING: {
        bool allBelow = true;
        for (int p = 0; p < 4; p++) {
            DrawRectGraph(static_cast<int>(enemy3PieceX[p][i] + scrollX),
                          static_cast<int>(enemy3PieceY[p][i] + scrollY), 128 + 32 * p, 0, 32, 32, sheet, TRUE, FALSE);
            if (!running) continue;
            // The position takes the speed of the previous frame.
            enemy3PieceX[p][i] += enemy3PieceVelX[p][i];
            enemy3PieceY[p][i] += enemy3PieceVelY[p][i];
            enemy3PieceVelY[p][i] += PIECE_GRAVITY;
            if (!(enemy3PieceY[p][i] > mapHeight * 32)) allBelow = false;
        }
        if (running && allBelow) enemy3Alive[i] = -1;
        break;
    }
    default: break;
    }
}

void UpdateShellWalkers() {
    bool running = IsRunningFrame();
    if (running) IndexShellWalkers();
    for (int i = 0; i < enemy3Count; i++) {
        if (enemy3Alive[i] != 1) continue;
        if (running) {
            if (enemy3State[i] != BREAKING) {
                TerrainStep(i);
                ShellWalkerMoved(i);
            }
            PlayerTests(i);
            if (enemy3State[i] != BREAKING) ContactsWithNearbyWalkers(i);
            BreakWhenStruck(i);
            enemy3AnimTimer[i] += 1;
            if (enemy3AnimTimer[i] == 6) {
                enemy3AnimTimer[i] = 0;
                enemy3Frame[i] += 1;
                if (enemy3Frame[i] >= 3) enemy3Frame[i] = 0;
            }
        }
        DrawWalker(i, running);
    }
}
