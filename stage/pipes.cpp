#include "stage/pipes.h"

#include <cmath>

#include "common/play_state.h"
#include "common/scene_seam.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/markers.h"
#include "stage/player.h"
#include "stage/stage_table.h"

int pipeContactBits = 0;
int pipeFrames = 0;
int pipeWarpRequest = 0;
int fellIntoHazard = 0;
float pipeDestX = 0.0f, pipeDestY = 0.0f;
float lastLandX = 0.0f, lastLandY = 0.0f;

constexpr int PIPE_ENTER_FRAMES = 40;
constexpr int PIPE_EXIT_FRAMES = 32;
constexpr float PIPE_TRAVEL_STEP = 2.0f;
constexpr float HAZARD_RETURN_SPEED = 12.5f;
constexpr float HAZARD_RETURN_REACH = 8.0f;

static bool Entering() { return warpState >= WARP_ENTER_DOWN && warpState <= WARP_ENTER_LEFT; }
static bool Leaving() { return warpState >= WARP_EXIT_DOWN && warpState <= WARP_EXIT_LEFT; }

void CountPipeFrame() {
    if (warpState != WARP_NONE) pipeFrames += 1;
}

void EnterPipeAtMouth() {
    // A side mouth takes only a player standing still on the ground, so
    // walking into one while falling does nothing.
    bool standing = playerAirborne == 0 && playerVelY == 0.0f;
    if (PlayerInputHeld(KEY_INPUT_DOWN, PAD_INPUT_DOWN) && pipeContactBits == PIPE_MOUTH_BELOW) {
        warpState = WARP_ENTER_DOWN;
    } else if (PlayerInputHeld(KEY_INPUT_UP, PAD_INPUT_UP) && pipeContactBits == PIPE_MOUTH_ABOVE) {
        warpState = WARP_ENTER_UP;
    } else if (PlayerInputHeld(KEY_INPUT_RIGHT, PAD_INPUT_RIGHT) && pipeContactBits == PIPE_MOUTH_RIGHT && standing) {
        warpState = WARP_ENTER_RIGHT;
    } else if (PlayerInputHeld(KEY_INPUT_LEFT, PAD_INPUT_LEFT) && pipeContactBits == PIPE_MOUTH_LEFT && standing) {
        warpState = WARP_ENTER_LEFT;
    } else {
        return;
    }
    PlaySoundEffect(SOUND_PIPE);
    // The frame of entry is the first of the 40.
    pipeFrames += 1;
}

static void EndLeavingPhase() {
    pipeContactBits = 0;
    warpState = WARP_NONE;
    pipeFrames = 0;
    playerVelX = 0.0f;
    playerVelY = 0.0f;
}

void EndPipePhases() {
    // The shell warps after this frame's flip; travel goes on until then.
    if (pipeFrames >= PIPE_ENTER_FRAMES && Entering()) pipeWarpRequest = 1;
    if (pipeFrames >= PIPE_EXIT_FRAMES && Leaving()) EndLeavingPhase();
}

void EndPipePhasesOnTitle() {
    // No shell step warps on the title: the demo does it here, at once, and
    // the running countdown switches are left alone.
    if (pipeFrames >= PIPE_ENTER_FRAMES && Entering()) {
        RequestFade(FADE_OUT);
        MovePlayerToExitPipe();
        RequestFade(FADE_IN);
    }
    if (pipeFrames >= PIPE_EXIT_FRAMES && Leaving()) EndLeavingPhase();
}

void MovePlayerToExitPipe() {
    switch (warpState) {
    case WARP_ENTER_DOWN:
        playerX = pipeDestX + 16.0f;
        playerY = pipeDestY - 64.0f;
        break;
    case WARP_ENTER_UP:
        playerX = pipeDestX + 16.0f;
        playerY = pipeDestY + 32.0f;
        break;
    case WARP_ENTER_RIGHT:
        playerX = pipeDestX - 64.0f;
        playerY = pipeDestY - 32.0f;
        break;
    case WARP_ENTER_LEFT:
        playerX = pipeDestX + 64.0f;
        playerY = pipeDestY - 32.0f;
        break;
    default: break;
    }
    playerVelX = 0.0f;
    playerVelY = 0.0f;
    pipeFrames = 0;
    if (Entering()) warpState += WARP_EXIT_DOWN - WARP_ENTER_DOWN;
    backgroundIndex = areaBackgroundIndex;
    pipeContactBits = 0;
    if (windZone == 0) {
        windState = WIND_OFF;
    } else if (windZone == 1 && windState == WIND_OFF) {
        // The gusts restart from the right edge, without their sound.
        windSpriteX = 640;
        windState = WIND_BLOW_LEFT;
        windPassCount = 0;
    }
    // The camera clamps this to the map in its next update.
    scrollX = 304.0f - playerX;
    scrollY = 240.0f - playerY;
}

bool TravelThroughPipe() {
    switch (warpState) {
    case WARP_NONE: return false;
    case WARP_ENTER_DOWN:
    case WARP_EXIT_DOWN: playerY += PIPE_TRAVEL_STEP; break;
    case WARP_ENTER_UP:
    case WARP_EXIT_UP: playerY -= PIPE_TRAVEL_STEP; break;
    case WARP_ENTER_RIGHT:
    case WARP_EXIT_RIGHT: playerX += PIPE_TRAVEL_STEP; break;
    case WARP_ENTER_LEFT:
    case WARP_EXIT_LEFT: playerX -= PIPE_TRAVEL_STEP; break;
    default: break;
    }
    return true;
}

void StartGameOverWhenLifeIsGone() {
    if (lifePerDifficulty[difficulty] < 1 && gameOverState == GAME_OVER_NONE) gameOverState = GAME_OVER_FADING;
}

// The landing point as the player can reach it: the bounds his movement
// clamps him to (the map, or the screen of a fixed boss arena). A point from
// an earlier stage, or one outside the arena, would otherwise keep him
// flying for good with the controls dead.
static void ClampReturnTarget(float& x, float& y) {
    float left = cameraFollow == 1 ? 0.0f : -scrollX;
    float right = cameraFollow == 1 ? static_cast<float>(mapWidth * 32 - 32) : 608.0f - scrollX;
    float bottom = static_cast<float>(mapHeight * 32 - 64);
    if (x < left) x = left;
    if (x > right) x = right;
    if (y < 0.0f) y = 0.0f;
    if (y > bottom) y = bottom;
}

void ReturnAfterHazard() {
    if (fellIntoHazard != 1) return;
    float targetX = lastLandX, targetY = lastLandY;
    ClampReturnTarget(targetX, targetY);
    // Steered anew every frame, so an overshoot turns back; walls do not
    // stop the flight because the terrain collision is skipped meanwhile.
    float angle = atan2f(targetY - playerY, targetX - playerX);
    playerVelX = cosf(angle) * HAZARD_RETURN_SPEED;
    playerVelY = sinf(angle) * HAZARD_RETURN_SPEED;
    windForce = 0.0f;
    if (targetX - HAZARD_RETURN_REACH < playerX && playerX < targetX + HAZARD_RETURN_REACH &&
        targetY - HAZARD_RETURN_REACH < playerY && playerY < targetY + HAZARD_RETURN_REACH) {
        fellIntoHazard = 0;
        playerVelX = 0.0f;
        playerVelY = 0.0f;
    }
}

void ResetPipesForStage() {
    pipeContactBits = 0;
    pipeFrames = 0;
    fellIntoHazard = 0;
}
