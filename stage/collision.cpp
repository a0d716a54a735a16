#include "stage/collision.h"

#include <cstdint>

#include "common/play_state.h"
#include "core/map_format.h"
#include "core/movement.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/invincibility.h"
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

// Hurt tiles ignore the barrier; the first hit makes the player invincible,
// so one call takes at most one life this way.
void HurtPlayer(void*, int, int) {
    if (playerInvincible != 0 || paused != 0 || gameOverState != 0 || fellIntoHazard != 0 || clearState != 0) return;
    playerInvincible = 1;
    playerInvincibleTimer = INVINCIBLE_FRAMES;
    ChangeLife(-1);
    PlaySoundEffect(SOUND_DAMAGE);
}

// Poison and deadly liquid: nothing but an earlier hazard of this return
// spares the life, and every touch renews the invincibility and the return.
void FallIntoHazard(void*, int, int, int code) {
    if (fellIntoHazard == 0) {
        ChangeLife(-1);
        PlaySoundEffect(SOUND_DAMAGE);
        PlaySoundEffect(IsPoison(code) ? SOUND_POISON : SOUND_WATER);
    }
    playerInvincible = 1;
    playerInvincibleTimer = INVINCIBLE_FRAMES;
    fellIntoHazard = 1;
}

// The point the return after a hazard flies back to.
void RecordLanding(void*, int column, int row, int, bool recordsReturnPoint) {
    if (!recordsReturnPoint) return;
    lastLandX = static_cast<float>(column * 32);
    lastLandY = static_cast<float>(row * 32) - 64;
}

void PlaySwitchSound(void*) { PlaySoundEffect(SOUND_SWITCH); }

// The core has already marked the switch running.
void StartSwitchTimer(void*, int which) {
    if (which == 0) switchATimer = switchDuration;
    if (which == 1) switchBTimer = switchDuration;
    if (which == 2) switchCTimer = switchDuration;
    if (which == 3) starSwitchTimer = starSwitchDuration;
    PlaySoundEffect(SOUND_SWITCH);
}

// The block empties even when the item table is full; it then gives nothing.
void SpawnItemFromBlock(void*, int column, int row, int code) {
    PlaySoundEffect(SOUND_ITEM_BLOCK);
    tileMap[column][row][0] = TILE_EMPTIED_ITEM_BLOCK;
    if (itemCount < 0 || itemCount >= MAX_ITEMS) return;
    int n = itemCount++;
    itemX[n] = column * 32;
    itemY[n] = row * 32 - 32;
    itemActive[n] = 1;
    itemKind[n] = ItemKindOfBlock(code);
}

MoveHooks TileHooks() {
    MoveHooks hooks;
    hooks.landed = RecordLanding;
    hooks.toggled = PlaySwitchSound;
    hooks.switchStarted = StartSwitchTimer;
    hooks.itemBlockBumped = SpawnItemFromBlock;
    hooks.hurt = HurtPlayer;
    hooks.hazard = FallIntoHazard;
    return hooks;
}

MoveWorld StageWorld() {
    MoveWorld world;
    world.toggleSwitch = toggleSwitch;
    world.switchActive[0] = switchAActive;
    world.switchActive[1] = switchBActive;
    world.switchActive[2] = switchCActive;
    world.starSwitchState = starSwitchState;
    world.blinkTimer = blinkTimer;
    return world;
}

void StoreStageWorld(const MoveWorld& world) {
    toggleSwitch = world.toggleSwitch;
    switchAActive = world.switchActive[0];
    switchBActive = world.switchActive[1];
    switchCActive = world.switchActive[2];
    starSwitchState = world.starSwitchState;
}

}  // namespace

void CollidePlayerWithTiles() {
    MoveBody body = PlayerBody();
    MoveWorld world = StageWorld();
    MoveWindow window = CollideWithTerrain(body, world, StageGrid(), TileHooks());
    StorePlayerBody(body);
    StoreStageWorld(world);
    windowFirstColumn = window.firstColumn;
    windowFirstRow = window.firstRow;
    ReadMarkersAroundPlayer();
    UpdateAirGauge();
}

void ResetCollisionForStage() {
    playerInWater = 0;
    toggleSwitch = 0;
}
