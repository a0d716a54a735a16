#include "route_planner/scoring.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/play_state.h"
#include "core/map_format.h"
#include "route_planner/fields.h"
#include "stage/bosses.h"
#include "stage/fireballs.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/switches.h"
#include "stage/witch.h"

namespace planner {

Baseline baseline;
int hitsAllowed = 0;
int searchLevel = 0;
bool breakableBlocksLeft = false;

int LifeNow() { return lifePerDifficulty[difficulty]; }

bool StageCleared() { return clearState != CLEAR_NONE; }
bool StageLost() {
    return baseline.life - LifeNow() > hitsAllowed || fellIntoHazard != 0 || gameOverState != GAME_OVER_NONE;
}

int BossHitPoints() {
    int total = 0;
    if (boss1Active == 1) total += std::max(boss1Hp, 0);
    if (boss2Active == 1) total += std::max(boss2Hp, 0);
    if (boss3Active == 1) total += std::max(boss3Hp, 0);
    if (boss4Active == 1) total += std::max(boss4Hp, 0);
    return total;
}

namespace {

// Where the live boss stands (its centre, roughly), for the way towards it.
bool BossPlace(float& x, float& y) {
    if (boss1Active == 1) return x = boss1X + 32.f, y = boss1Y + 32.f, true;
    if (boss2Active == 1) return x = boss2X + 48.f, y = boss2Y + 32.f, true;
    if (boss3Active == 1) return x = boss3X + 48.f, y = boss3Y - 32.f, true;
    if (boss4Active == 1) {
        // She sleeps below state 0 and wakes when he comes near, but casts,
        // and can be hit, only once he has backed away beyond her reach:
        // then the place to be is well to her left, throwing fireballs.
        x = boss4State < 0 ? boss4X + 48.f : boss4X + 48.f - 300.f;
        y = playerY + 16;
        return true;
    }
    return false;
}

// Whether the player stands where a boss or its shots would hurt him were he
// not invincible: while he blinks the copies see no loss, but he must be
// clear of them when it ends.
bool InBossDanger() {
    const float px = playerX, py = playerY;
    if (boss1Active == 1) {
        if (boss1X - 16 < px && px < boss1X + 112 && boss1Y + 16 < py && py < boss1Y + 96) return true;
        for (int i = 0; i < BOSS1_HAMMERS; ++i)
            if (boss1ShotActive[i] && px >= boss1ShotX[i] - 24 && px <= boss1ShotX[i] + 24 &&
                py >= boss1ShotY[i] - 56 && py <= boss1ShotY[i] + 24)
                return true;
    }
    if (boss2Active == 1) {
        if (boss2X - 8 < px && px < boss2X + 104 && boss2Y - 40 < py && py < boss2Y + 104) return true;
        for (int i = 0; i < BOSS2_SPINES; ++i)
            if (boss2SpineX[i] - 28 < px && px < boss2SpineX[i] + 28 && boss2SpineY[i] - 60 < py &&
                py < boss2SpineY[i] + 28)
                return true;
    }
    if (boss3Active == 1 && boss3X - 24 <= px && px <= boss3X + 184 && boss3Y - 100 <= py && py <= boss3Y + 40)
        return true;
    if (boss4Active == 1) {
        if (boss4X - 24 < px && px < boss4X + 184 && boss4Y - 384 < py && py < boss4Y + 32) return true;
        for (int i = 0; i < BOSS4_BALLS; ++i)
            if (boss4ShotActive[i] && boss4ShotX[i] - 52 < px && px < boss4ShotX[i] + 20 && boss4ShotY[i] - 84 < py &&
                py < boss4ShotY[i] + 20)
                return true;
    }
    return false;
}

// A fall sends the player back to the ground he last landed on. When that was
// a tile a toggle block has since turned off, the return ends in mid-air over
// the same fall, again and again until the game is over.
bool ReturnPointGone() {
    const int column = static_cast<int>(lastLandX) / TILE_SIZE, row = static_cast<int>(lastLandY) / TILE_SIZE + 2;
    const int code = MapCellAt(column, row, 0);
    return (code == TILE_TOGGLE_OFF_SOLID && toggleSwitch != 0) || (code == TILE_TOGGLE_ON_SOLID && toggleSwitch != 1);
}

bool ItemBlockLeft(int kind) {
    return AnyTile([kind](int t) { return IsItemBlock(t) && ItemKindOfBlock(t) == kind; });
}

}  // namespace

namespace {
bool jumpItemNearer = false;  // set before each search
}  // namespace

int WantedItem() {
    if (stageGimmick == GIMMICK_SPACE && hasAirItem == 0) return 3;
    if (boss4Active == 1 && hasFirePower == 0) return 1;
    // Stuck: a wall of blocks only a fireball breaks wants the fire power.
    if (searchLevel > 0 && hasFirePower == 0 && ItemBlockLeft(1) && breakableBlocksLeft) return 1;
    // Stuck: a wall too high for a plain jump may want the jump item.
    if (jumpItemNearer && hasJumpItem == 0) return 2;
    return 0;
}

namespace {

int itemFieldKind = 0;
bool itemFieldOut = false;

bool ItemOut(int kind) {
    for (int i = 0; i < itemCount; ++i)
        if (itemActive[i] && itemKind[i] == kind) return true;
    return false;
}

}  // namespace

void BuildItemField(int kind) {
    std::vector<std::pair<int, int>> targets;
    for (int i = 0; i < itemCount; ++i)
        if (itemActive[i] && itemKind[i] == kind)
            for (int y = itemY[i] - 63; y < itemY[i]; y += 8)
                for (int x = itemX[i] - 29; x < itemX[i] + 30; x += 8)
                    targets.push_back({(x + 16) / TILE_SIZE, (y + 16) / TILE_SIZE});
    itemFieldOut = !targets.empty();
    if (!itemFieldOut)
        for (int row = 0; row < mapHeight; ++row)
            for (int column = 0; column < mapWidth; ++column) {
                const int t = MapCellAt(column, row, 0);
                if (IsItemBlock(t) && ItemKindOfBlock(t) == kind) targets.push_back({column, row + 1});
            }
    itemFieldKind = kind;
    BuildField(itemField, targets);
}

namespace {

// How far the player is from getting the wanted item; 1e7 when none is left.
// A copy that lets the item out of its block is a step nearer than one that
// only stands under it.
double DistanceToItem(int kind) {
    const bool out = ItemOut(kind);
    // A field made towards the block still leads there once the item is out
    // of it; one made for another item, or for an item since taken, does not.
    if (kind != itemFieldKind || (itemFieldOut && !out)) BuildItemField(kind);
    const double distance = DistanceOver(itemField);
    return out ? distance - 3000.0 : distance;
}

}  // namespace

void WeighTheJumpItem() {
    // A jump item farther off than the goal is no way past the wall: the
    // detour would lead away for good.
    jumpItemNearer = searchLevel > 0 && hasJumpItem == 0 && ItemBlockLeft(2) && DistanceToItem(2) < DistanceToGoal();
}

double Score(int framesUsed) {
    if (StageCleared()) return 1e9 - framesUsed;
    double score = 0;
    if (gameOverState != GAME_OVER_NONE) score -= 1e8;
    if (fellIntoHazard != 0) score -= 50000;
    if (ReturnPointGone()) score -= 40000;
    // The items are worth a detour: the air item keeps the breath in space,
    // the fire power wins boss fights.
    score += hasAirItem * 5000.0 + hasFirePower * 1500.0 + hasJumpItem * 300.0;
    // A running switch lays the count blocks the way on may need.
    score += 600.0 * (switchAActive + switchBActive + switchCActive);
    // Only a breath running short matters: diving at all must not look bad.
    if (airGauge < 96) score -= (96 - airGauge) * 60.0;
    const int lost = baseline.life - LifeNow();
    if (lost > 0) score -= lost * (LifeNow() <= 2 ? 40000.0 : hitsAllowed > 0 ? 100.0 : 8000.0);
    const int wanted = WantedItem();
    if (wanted != 0) {
        const double toItem = DistanceToItem(wanted);
        // Below every state with the item, whatever else that state costs.
        if (toItem < 1e7) return score - 4 * toItem - 1e6;
    }
    if (stageHasBoss == 1) {
        score -= BossHitPoints() * 60.0;
        if (playerInvincible != 0 && InBossDanger()) score -= 6000;
        // A boss still asleep is a fight not yet begun: waking it must never
        // look worse than standing off, though the place to be then moves
        // (the witch casts only once he backs away).
        const bool asleep = (boss1Active == 1 && boss1State < 0) || (boss2Active == 1 && boss2State < 0) ||
                            (boss3Active == 1 && boss3State < 0) || (boss4Active == 1 && boss4State < 0);
        if (asleep) score -= 2000;
        // The witch takes fireballs only, and they fly a good while before
        // they reach her: one on its way counts for most of its hit, so a
        // line throws at once rather than when the hit shows in its look-ahead.
        if (boss4Active == 1 && (boss4State == WITCH_FIRST_ATTACK || boss4State == WITCH_SECOND_ATTACK))
            for (int i = 0; i < maxFireballs; ++i) {
                if (!fireballActive[i]) continue;
                const float ahead = fireballX[i] < boss4X ? boss4X - fireballX[i] : 0.f;
                if ((ahead == 0.f || fireballVelX[i] > 0) && fireballLife[i] * 4.f >= ahead) score += 25 * 60 * 0.6;
            }
        float bx, by;
        if (BossPlace(bx, by)) score -= 0.5 * std::fabs(playerX + 16 - bx) + 0.2 * std::fabs(playerY + 16 - by);
        else score -= DistanceToGoal();
    } else {
        score -= DistanceToGoal();
    }
    return score;
}
}  // namespace planner
