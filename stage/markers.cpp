#include "stage/markers.h"
#include "stage/invincibility.h"

#include <cstdint>

#include "common/play_state.h"
#include "core/movement.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/collision.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/tiles.h"

int airTick = 0;
int airGauge = 256;
int windZone = 0;
int pipeExitX[PIPE_EXITS], pipeExitY[PIPE_EXITS];
int switchDuration = 0;
int starSwitchDuration = 0;

namespace {

constexpr int AIR_FULL = 256;
constexpr int AIR_REFILL_WATER = 96;
constexpr int AIR_REFILL_SPACE = 32;

bool RunGateOpen() {
    return gameOverState == GAME_OVER_NONE && paused == 0 && clearState == CLEAR_NONE && stageRunning == 1;
}

// Drowning ignores both the barrier and invincibility.
void RunOutOfAir(int refill) {
    if (airGauge > 0) return;
    playerInvincible = 1;
    playerInvincibleTimer = INVINCIBLE_FRAMES;
    airGauge = refill;
    ChangeLife(-1);
    PlaySoundEffect(SOUND_DAMAGE);
}

void UpdateAirInWaterStage() {
    if (playerInWater == 1) {
        // The swim step works on a local copy, which has to be stored back to reach the player.
        MoveBody body = PlayerBody();
        SwimInWater(body);
        StorePlayerBody(body);
        playerSlowed = 0;
        // The sound has one voice: it starts over in every frame until the
        // first drain step.
        if (airGauge == AIR_FULL) PlaySoundEffect(SOUND_WATER);
        airTick++;
        // One unit goes every 8 frames on easy and every 6 otherwise, so a full gauge lasts 2048
        // or 1536 frames.
        if (airTick > (difficulty == DIFFICULTY_EASY ? 7 : 5)) {
            airGauge--;
            airTick = 0;
        }
    } else {
        airGauge += 5;
        if (airGauge > AIR_FULL) {
            airGauge = AIR_FULL;
            return;
        }
    }
    RunOutOfAir(AIR_REFILL_WATER);
}

// Water means nothing to the breath here.
void UpdateAirInSpace() {
    if (hasAirItem == 1) {
        airGauge += 5;
        if (airGauge > AIR_FULL) airGauge = AIR_FULL;
        return;
    }
    airTick++;
    // One unit goes every 5 or 3 frames. After a loss the refill of 32 lasts only 160 or 96
    // frames.
    if (airTick > (difficulty == DIFFICULTY_EASY ? 4 : 2)) {
        airGauge--;
        airTick = 0;
    }
    RunOutOfAir(AIR_REFILL_SPACE);
}

}  // namespace

void ReadMarkersAroundPlayer() {
    MoveBody body = PlayerBody();
    MoveMarkers found = ReadMarkers(body, StageGrid(), MoveWindow{windowFirstColumn, windowFirstRow});
    // A negative value means no such marker was found. The entrance number doubles as the index of
    // its exit.
    if (found.pipeEntrance >= 0) {
        pipeDestX = static_cast<float>(pipeExitX[found.pipeEntrance]);
        pipeDestY = static_cast<float>(pipeExitY[found.pipeEntrance]);
    }
    if (found.areaBackground >= 0) areaBackgroundIndex = found.areaBackground;
    if (found.switchDuration >= 0) switchDuration = starSwitchDuration = found.switchDuration;
    if (found.windZone >= 0) windZone = found.windZone;
    if (found.sprung) StorePlayerBody(body);
}

void UpdateAirGauge() {
    if (!RunGateOpen()) return;
    if (stageGimmick == GIMMICK_NONE) {
        UpdateAirInWaterStage();
    } else if (stageGimmick == GIMMICK_SPACE) {
        UpdateAirInSpace();
    }
}

void ResetAirForStage() {
    airTick = 0;
    airGauge = 256;
    windZone = 0;
}
