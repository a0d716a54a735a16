#include "stage/markers.h"

#include <cstdint>

#include "common/play_state.h"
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


bool Between(float low, float value, float high) { return low < value && value < high; }

void ReadMarker(int marker, float h, float l) {
    const bool acrossCell = Between(h - 32, playerX, h + 32);
    if (marker >= 16 && marker <= 23) {
        if (acrossCell && Between(l - 64, playerY, l + 32)) {
            pipeDestX = static_cast<float>(pipeExitX[marker - 16]);
            pipeDestY = static_cast<float>(pipeExitY[marker - 16]);
        }
    } else if (marker >= 6 && marker <= 15) {
        if (acrossCell && Between(l - 56, playerY, l + 28)) areaBackgroundIndex = marker - 6;
    } else if (marker >= 33 && marker <= 63) {
        // Counts from the next switch started; one landed on in this call
        // already took the old duration.
        if (acrossCell && Between(l - 56, playerY, l + 28)) switchDuration = starSwitchDuration = (marker - 32) * 60;
    } else if (marker == 70 || marker == 71) {
        if (acrossCell && Between(l - 60, playerY, l + 28)) windZone = marker - 70;
    } else if (marker == 73) {
        // Only a landing on an ordinary solid tile in this call sets
        // playerOnGround, so the spring throws at once and from nothing else.
        if (Between(h - 24, playerX, h + 24) && Between(l - 36, playerY, l - 30) && playerOnGround == 1 &&
            static_cast<double>(playerVelY) <= 0.0005) {
            playerAirborne = 1;
            playerVelY = -9.0f;
            jumpLatch = 1;
        }
    }
}

bool RunGateOpen() {
    return gameOverState == GAME_OVER_NONE && paused == 0 && clearState == CLEAR_NONE && stageRunning == 1;
}

// Drowning ignores both the barrier and invincibility.
void RunOutOfAir(int refill) {
    if (airGauge > 0) return;
    playerInvincible = 1;
    playerInvincibleTimer = 120;
    airGauge = refill;
    ChangeLife(-1);
    PlaySoundEffect(SOUND_DAMAGE);
}

void UpdateAirInWaterStage() {
    if (playerInWater == 1) {
        playerVelX *= 0.95f;
        playerAirborne = 0;
        playerSlowed = 0;
        // The sound has one voice: it starts over in every frame until the
        // first drain step.
        if (airGauge == AIR_FULL) PlaySoundEffect(SOUND_WATER);
        airTick++;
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
    if (airTick > (difficulty == DIFFICULTY_EASY ? 4 : 2)) {
        airGauge--;
        airTick = 0;
    }
    RunOutOfAir(AIR_REFILL_SPACE);
}

}  // namespace

void ReadMarkersAroundPlayer() {
    for (int row = windowFirstRow; row < windowFirstRow + 16 && row < mapHeight && row < MAP_MAX_ROWS; row++) {
        for (int column = windowFirstColumn; column < windowFirstColumn + 21 && column < mapWidth &&
                                             column < MAP_MAX_COLUMNS;
             column++) {
            ReadMarker(tileMap[column][row][2], static_cast<float>(column * 32), static_cast<float>(row * 32));
        }
    }
}

void UpdateAirGauge() {
    if (!RunGateOpen()) return;
    if (stageGimmick == GIMMICK_NONE) {
        UpdateAirInWaterStage();
    } else if (stageGimmick == GIMMICK_SPACE) {
        UpdateAirInSpace();
    }
}
