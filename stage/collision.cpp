#include "stage/collision.h"

#include <cstdint>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "stage/tiles.h"

int toggleSwitch = 0;
int playerInWater = 0;
int playerOnGround = 0;

namespace {


constexpr int MARKER_SOLID_PASSABLE = 5;
constexpr int EMPTIED_ITEM_BLOCK = 104;
constexpr int WINDOW_COLUMNS = 21;
constexpr int WINDOW_ROWS = 16;


bool InRange(int code, int low, int high) { return code >= low && code <= high; }

// The cell under a position. The grid has no cells left of or above the map,
// and another actor may have moved the player there after his own step
// clamped him (a start in row 0 stands at y -32): such a window starts at 0.
int FirstCellOf(float position, int cells) {
    if (!(position > 0.0f)) return 0;
    if (position >= cells * 32.0f) return cells;
    return static_cast<int>(position * 0.03125f);
}

// The tests below read the player afresh each time: every one sees what the
// earlier ones of this call changed.

bool Land(float h, float l, float halfWidth) {
    if (h - halfWidth < playerX && playerX < h + halfWidth && l - 68 < playerY && playerY < l - 56 &&
        playerVelY > 0) {
        playerAirborne = 0;
        playerVelY = 0.0f;
        playerY = l - 64;
        return true;
    }
    return false;
}

bool HeadTouches(float h, float l) {
    return h - 26 < playerX && playerX < h + 26 && l + 16 < playerY && playerY < l + 28 && playerVelY < 0;
}

// The player's top stays 4 pixels inside the tile.
bool BumpHead(float h, float l) {
    if (!HeadTouches(h, l)) return false;
    playerAirborne = 1;
    playerVelY = 0.3f;
    playerY = l + 28;
    return true;
}

bool InSideBand(float l) { return l - 56 < playerY && playerY < l + 16; }
bool TouchesLeftSide(float h, float l) { return h - 32 < playerX && playerX < h + 8 && InSideBand(l); }
bool TouchesRightSide(float h, float l) { return h - 8 < playerX && playerX < h + 32 && InSideBand(l); }

// A wall also stops the wind from pushing the player into it.
void PushOutOfWall(float h, float l) {
    if (TouchesLeftSide(h, l)) {
        playerVelX = 0.0f;
        windForce = 0.0f;
        playerX = h - 32;
    }
    if (TouchesRightSide(h, l)) {
        playerVelX = 0.0f;
        windForce = 0.0f;
        playerX = h + 32;
    }
}

// Blocks a jump in the next frame while the head is just under the tile.
void CeilingLatch(float h, float l) {
    if (h - 30 < playerX && playerX < h + 30 && l + 28 < playerY && playerY < l + 36) jumpLatch = 2;
}

void NoExtra() {}

// Landing, head, left push and right push, with the extras of the tile
// applied as part of the landing or bump effect.
template <typename OnLand, typename OnHead>
void CollideSolid(float h, float l, float halfWidth, OnLand onLand, OnHead onHead) {
    if (Land(h, l, halfWidth)) onLand();
    if (BumpHead(h, l)) onHead();
    PushOutOfWall(h, l);
}

void RecordLanding(float h, float l) {
    lastLandX = h;
    lastLandY = l - 64;
}

bool IsOrdinarySolid(int code) {
    return InRange(code, 24, 71) || InRange(code, 119, 121) || InRange(code, 131, 163);
}

// Hurt tiles ignore the barrier; the first hit makes the player invincible,
// so one call takes at most one life this way.
void HurtPlayer() {
    if (playerInvincible != 0 || paused != 0 || gameOverState != 0 || fellIntoHazard != 0 || clearState != 0) return;
    playerInvincible = 1;
    playerInvincibleTimer = 120;
    ChangeLife(-1);
    PlaySoundEffect(SOUND_DAMAGE);
}

// Hurt tiles do not move the player; the top window differs by tile.
void HurtContacts(float h, float l, float topWindowHigh, float topWindowLow) {
    if (h - 28 < playerX && playerX < h + 28 && l - topWindowHigh < playerY && playerY < l - topWindowLow &&
        playerVelY > 0) {
        HurtPlayer();
    }
    if (HeadTouches(h, l)) HurtPlayer();
    if (TouchesLeftSide(h, l)) HurtPlayer();
    if (TouchesRightSide(h, l)) HurtPlayer();
}

// Poison and deadly liquid: nothing but an earlier hazard of this return
// spares the life, and every touch renews the invincibility and the return.
void FallIntoHazard(int secondSound) {
    if (fellIntoHazard == 0) {
        ChangeLife(-1);
        PlaySoundEffect(SOUND_DAMAGE);
        PlaySoundEffect(secondSound);
    }
    playerInvincible = 1;
    playerInvincibleTimer = 120;
    fellIntoHazard = 1;
}

void HazardContacts(float h, float l, int secondSound) {
    if (h - 28 < playerX && playerX < h + 28 && l - 68 < playerY && playerY < l - 56 && playerVelY > 0) {
        playerAirborne = 0;
        playerVelY = 0.0f;
        playerY = l - 64;
        FallIntoHazard(secondSound);
    }
    if (HeadTouches(h, l)) {
        playerAirborne = 1;
        playerVelY = 0.0f;
        playerY = l + 28;
        FallIntoHazard(secondSound);
    }
    if (TouchesLeftSide(h, l)) {
        playerVelX = 0.0f;
        windForce = 0.0f;
        playerVelY = 0.0f;
        playerX = h - 32;
        FallIntoHazard(secondSound);
    }
    if (TouchesRightSide(h, l)) {
        playerVelX = 0.0f;
        windForce = 0.0f;
        playerVelY = 0.0f;
        playerX = h + 32;
        FallIntoHazard(secondSound);
    }
}

// A sum, not a bitwise or: only both halves of one mouth and nothing else
// give one of the entry values.
void PipeMouthContacts(float h, float l, int code) {
    if (h - 24 < playerX && playerX < h + 24) {
        if (l - 68 < playerY && playerY < l - 56) {
            if (code == 72) pipeContactBits += 1;
            if (code == 73) pipeContactBits += 2;
        }
        if (l + 24 < playerY && playerY < l + 36) {
            if (code == 74) pipeContactBits += 4;
            if (code == 75) pipeContactBits += 8;
        }
    }
    bool besideBand = l - 56 < playerY && playerY < l + 32;
    if (h - 36 < playerX && playerX < h - 24 && besideBand) {
        if (code == 76) pipeContactBits += 16;
        if (code == 77) pipeContactBits += 32;
    }
    if (h + 24 < playerX && playerX < h + 36 && besideBand) {
        if (code == 78) pipeContactBits += 64;
        if (code == 79) pipeContactBits += 128;
    }
}

float ConveyorPush(int code) {
    const float speeds[] = {-1.8f, 1.8f, -3.6f, 3.6f, -7.2f, 7.2f};
    float push = speeds[code - 96];
    return toggleSwitch == 1 ? -push : push;
}

// The block empties even when the item table is full; it then gives nothing.
void SpawnItemFromBlock(uint8_t* terrain, float h, float l) {
    int kind = *terrain - 91;
    *terrain = EMPTIED_ITEM_BLOCK;
    if (itemCount < 0 || itemCount >= MAX_ITEMS) return;
    int n = itemCount++;
    itemX[n] = static_cast<int>(h);
    itemY[n] = static_cast<int>(l) - 32;
    itemActive[n] = 1;
    itemKind[n] = kind;
}

void StartSwitch(int& active, int& timer) {
    active = 1;
    timer = switchDuration;
    PlaySoundEffect(SOUND_SWITCH);
}

void CollideCell(int column, int row) {
    const float h = static_cast<float>(column * 32);
    const float l = static_cast<float>(row * 32);
    uint8_t* terrain = &tileMap[column][row][0];
    const int marker = tileMap[column][row][2];
    // Read anew for every block: a bumped item block changes it.
    auto code = [terrain] { return static_cast<int>(*terrain); };
    auto recordLanding = [h, l] { RecordLanding(h, l); };

    if (IsOrdinarySolid(code()) && marker != MARKER_SOLID_PASSABLE) {
        CollideSolid(h, l, 26, [h, l] { playerOnGround = 1; RecordLanding(h, l); }, NoExtra);
    }
    if (InRange(code(), 72, 91)) {
        CollideSolid(h, l, 28, recordLanding, NoExtra);
        CeilingLatch(h, l);
    }
    if (InRange(code(), 102, 103)) {
        CollideSolid(h, l, 28, NoExtra, [] {
            toggleSwitch ^= 1;
            PlaySoundEffect(SOUND_SWITCH);
        });
    }
    if (code() == 2 && toggleSwitch == 0) CollideSolid(h, l, 28, recordLanding, NoExtra);
    if (code() == 3 && toggleSwitch == 1) CollideSolid(h, l, 28, recordLanding, NoExtra);
    if (InRange(code(), 4, 7)) HurtContacts(h, l, 60, 52);
    if (InRange(code(), 20, 23)) HurtContacts(h, l, 68, 56);
    if (InRange(code(), 13, 15)) HazardContacts(h, l, SOUND_POISON);
    if (InRange(code(), 17, 19)) HazardContacts(h, l, SOUND_WATER);
    if (InRange(code(), 9, 11) && h - 32 < playerX && playerX < h + 32 && l - 32 < playerY && playerY < l + 32) {
        playerInWater = 1;
    }
    if (InRange(code(), 72, 79)) PipeMouthContacts(h, l, code());
    // The push comes with the landing, so it acts once per frame on the belt.
    if (InRange(code(), 96, 101)) {
        CollideSolid(h, l, 28, [&code] { playerX += ConveyorPush(code()); }, NoExtra);
        CeilingLatch(h, l);
    }
    if (code() == EMPTIED_ITEM_BLOCK) {
        CollideSolid(h, l, 28, NoExtra, NoExtra);
        CeilingLatch(h, l);
    }
    if (code() == 105 && Land(h, l, 28)) RecordLanding(h, l);
    // A running switch lets the player through its floor.
    if (code() == 112 && switchAActive == 0) {
        CollideSolid(h, l, 28, [] { StartSwitch(switchAActive, switchATimer); }, NoExtra);
    }
    if (code() == 113 && switchBActive == 0) {
        CollideSolid(h, l, 28, [] { StartSwitch(switchBActive, switchBTimer); }, NoExtra);
    }
    if (code() == 114 && switchCActive == 0) {
        CollideSolid(h, l, 28, [] { StartSwitch(switchCActive, switchCTimer); }, NoExtra);
    }
    if ((code() == 115 && switchAActive == 1) || (code() == 116 && switchBActive == 1) ||
        (code() == 117 && switchCActive == 1)) {
        CollideSolid(h, l, 28, NoExtra, NoExtra);
    }
    if (code() == 118 && starSwitchState == 0) {
        CollideSolid(h, l, 28, [] {
            starSwitchState = 1;
            starSwitchTimer = starSwitchDuration;
            PlaySoundEffect(SOUND_SWITCH);
        }, NoExtra);
    }
    if (InRange(code(), 92, 95)) {
        CollideSolid(h, l, 28, NoExtra, [terrain, h, l] {
            PlaySoundEffect(SOUND_ITEM_BLOCK);
            SpawnItemFromBlock(terrain, h, l);
        });
    }
    if (InRange(code(), 122, 124)) Land(h, l, 28);
    if (InRange(code(), 125, 127) && blinkTimer >= 96) Land(h, l, 28);
    if (InRange(code(), 128, 130) && blinkTimer <= 159) Land(h, l, 28);
}

}  // namespace

void CollidePlayerWithTiles() {
    pipeContactBits = 0;
    playerInWater = 0;
    playerOnGround = 0;
    windowFirstColumn = FirstCellOf(playerX, MAP_MAX_COLUMNS);
    windowFirstRow = FirstCellOf(playerY, MAP_MAX_ROWS);
    for (int row = windowFirstRow; row < windowFirstRow + WINDOW_ROWS && row < mapHeight && row < MAP_MAX_ROWS;
         row++) {
        for (int column = windowFirstColumn;
             column < windowFirstColumn + WINDOW_COLUMNS && column < mapWidth && column < MAP_MAX_COLUMNS; column++) {
            CollideCell(column, row);
        }
    }
    ReadMarkersAroundPlayer();
    UpdateAirGauge();
}
