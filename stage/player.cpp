#include "stage/player.h"

#include <cmath>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/pipes.h"
#include "stage/player_draw.h"
#include "stage/stage_table.h"

float playerX = 0.0f, playerY = 0.0f;
float playerVelX = 0.0f, playerVelY = 0.0f;
float walkDistance = 0.0f;
int playerAirborne = 0;
int playerFacing = 0;
int playerAnimFrame = 0;
int jumpLatch = 0;
int playerSlowed = 0;
int hasFirePower = 0, hasJumpItem = 0, hasAirItem = 0;
int barrierActive = 0, barrierCooldown = 0, barrierHits = 0, barrierAnimFrame = 0;
float gravityRelief = 0.0f;

constexpr float WALK_ACCELERATION = 0.275f;
constexpr float FRICTION_STEP = 0.15f;
constexpr float TOP_SPEED = 5.5f;
constexpr float SLOWED_TOP_SPEED = 1.375f;
constexpr float JUMP_SPEED = -6.0f;
constexpr float LARGEST_GRAVITY_RELIEF = 0.025f;
constexpr float CLEAR_BANNER_FALL = 0.275f;
constexpr float WALK_FRAME_DISTANCE = 9.5f;
constexpr float WATER_FASTEST_RISE = 4.5f;

// The autopilot walks slower than a player can and has no friction.
constexpr float DEMO_ACCELERATION = 0.22f;
constexpr float DEMO_TOP_SPEED = 2.9729729f;
constexpr float DEMO_SLOWED_TOP_SPEED = 1.1f;
constexpr float DEMO_GRAVITY = 0.4f;

bool PlayerInputHeld(int keyCode, int padBit) {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(keyCode) == 1;
    return (padState & padBit) != 0;
}

int JumpInputState() {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(KEY_INPUT_Z);
    return padState & PAD_INPUT_1;
}

// Walking, friction and pipe entry answer the controls only in this state.
static bool ControlsOpen() {
    return paused == 0 && stageRunning == 1 && clearState == CLEAR_NONE && gameOverState == GAME_OVER_NONE &&
           playerCaught == 0 && fellIntoHazard == 0 && warpState == WARP_NONE;
}

static void WalkFromInput() {
    // Left first, then right: both held keep the speed and face right.
    if (PlayerInputHeld(KEY_INPUT_LEFT, PAD_INPUT_LEFT)) {
        playerFacing = 1;
        playerVelX += -WALK_ACCELERATION;
    }
    if (PlayerInputHeld(KEY_INPUT_RIGHT, PAD_INPUT_RIGHT)) {
        playerFacing = 0;
        playerVelX += WALK_ACCELERATION;
    }
}

static void FrictionStep() {
    if (playerVelX > 0.0f) {
        playerVelX -= FRICTION_STEP;
        if (playerVelX <= 0.0f) playerVelX = 0.0f;
    } else if (playerVelX < 0.0f) {
        playerVelX += FRICTION_STEP;
        if (playerVelX >= 0.0f) playerVelX = 0.0f;
    }
}

static void ApplyFriction() {
    // The keyboard brakes also while one direction is held; the pad brakes
    // once per released direction, so it stops twice as fast.
    if (inputDevice == INPUT_KEYBOARD) {
        if (!(CheckHitKey(KEY_INPUT_LEFT) == 1 && CheckHitKey(KEY_INPUT_RIGHT) == 1)) FrictionStep();
    } else {
        if ((padState & PAD_INPUT_LEFT) == 0) FrictionStep();
        if ((padState & PAD_INPUT_RIGHT) == 0) FrictionStep();
    }
}

static void UpdateGravityRelief() {
    gravityRelief = fabsf(playerVelX);
    if (gravityRelief > LARGEST_GRAVITY_RELIEF) gravityRelief = LARGEST_GRAVITY_RELIEF;
}

static void Jump() {
    int jump = JumpInputState();
    if (jump != 0 && playerAirborne == 0 && jumpLatch == 0 && paused == 0 && gameOverState == GAME_OVER_NONE &&
        playerCaught == 0 && playerSlowed == 0 && fellIntoHazard == 0 && warpState == WARP_NONE &&
        stageRunning == 1 && clearState == CLEAR_NONE) {
        playerAirborne = 1;
        playerVelY = JUMP_SPEED;
        jumpLatch = 1;
        PlaySoundEffect(SOUND_JUMP);
    }
    // A held key keeps the latch set, so every jump needs a fresh press; a
    // latch the terrain collision set blocks the next frame's jump too.
    jumpLatch = jump;
}

static void ApplyGravity() {
    if (warpState != WARP_NONE) return;
    // The return after a hazard flies straight, except with the jump item.
    if (fellIntoHazard == 1 && hasJumpItem != 1) return;
    if (paused != 0 || clearState != CLEAR_NONE || gameOverState != GAME_OVER_NONE) return;
    // Holding the jump button makes the player lighter; the items more so.
    struct Gravity {
        float held, released;
    };
    static const Gravity GRAVITY[2][2] = {
        {{0.15f, 0.4f}, {0.12f, 0.3f}},   // without the air item: without, with the jump item
        {{0.095f, 0.2f}, {0.08f, 0.14f}}, // with the air item
    };
    const Gravity& gravity = GRAVITY[hasAirItem == 1][hasJumpItem == 1];
    float increment = JumpInputState() != 0 ? gravity.held : gravity.released;
    playerVelY += increment - gravityRelief;
}

// The clear banner's fall and the vertical limits of air and water; moving
// down always marks the player airborne until something lands him.
static void LimitVerticalSpeed() {
    if (clearState == CLEAR_DESCENDING) playerVelY += CLEAR_BANNER_FALL;
    float fastestFall;
    if (hasAirItem == 1) fastestFall = playerInWater == 1 ? 1.0f : 2.2f;
    else fastestFall = playerInWater == 1 ? 2.5f : 5.5f;
    if (playerVelY > fastestFall) {
        playerVelY = fastestFall;
        playerAirborne = 1;
    } else if (playerInWater == 1 && playerVelY < -WATER_FASTEST_RISE) {
        playerVelY = -WATER_FASTEST_RISE;
    } else if (playerVelY > 0.0f) {
        playerAirborne = 1;
    }
}

static void LimitHorizontalSpeed(float topSpeed) {
    if (playerVelX < -topSpeed) playerVelX = -topSpeed;
    if (playerVelX > topSpeed) playerVelX = topSpeed;
}

static void MovePlayer() {
    if (TravelThroughPipe()) return;
    // The clear banner and the return after a hazard do not stop this.
    if (paused == 0 && stageRunning == 1 && gameOverState == GAME_OVER_NONE && playerCaught == 0) {
        // The wind pushes him but does not walk him.
        playerX = playerX + (windForce + playerVelX);
        playerY += playerVelY;
        walkDistance += playerVelX;
    }
}

static void KeepPlayerInBounds() {
    if (cameraFollow == 1) {
        if (playerX < 0.0f) playerX = 0.0f;
        if (playerY < 0.0f) playerY = 0.0f;
        if (playerX > mapWidth * 32 - 32) playerX = static_cast<float>(mapWidth * 32 - 32);
    } else {
        // A boss arena with the camera fixed: the player stays on the screen.
        if (playerX < -scrollX) playerX = -scrollX;
        if (playerY < 0.0f) playerY = 0.0f;
        if (playerX > 608.0f - scrollX) playerX = 608.0f - scrollX;
    }
    // The bottom edge of the map carries the player like a floor.
    if (playerY > mapHeight * 32 - 64) {
        playerY = static_cast<float>(mapHeight * 32 - 64);
        jumpLatch = 0;
        playerAirborne = 0;
    }
}

static void AnimateWalk() {
    if (walkDistance > WALK_FRAME_DISTANCE || walkDistance < -WALK_FRAME_DISTANCE) {
        playerAnimFrame = playerAnimFrame >= 7 ? 0 : playerAnimFrame + 1;
        walkDistance = 0.0f;
    }
}

static void UpdatePlayerInPlay() {
    CountPipeFrame();
    if (ControlsOpen()) WalkFromInput();
    if (ControlsOpen()) EnterPipeAtMouth();
    EndPipePhases();
    // Tested again: friction acts in the frame a pipe is left, not in the
    // frame one is entered.
    if (ControlsOpen()) ApplyFriction();
    UpdateGravityRelief();
    Jump();
    ApplyGravity();
    if (fellIntoHazard != 1) {
        LimitVerticalSpeed();
        LimitHorizontalSpeed(playerSlowed == 1 ? SLOWED_TOP_SPEED : TOP_SPEED);
    }
    MovePlayer();
    KeepPlayerInBounds();
    AnimateWalk();
    StartGameOverWhenLifeIsGone();
    UpdateInvincibility();
    DrawPlayerSprite(true);
    CountEscapePresses();
    ReturnAfterHazard();
    DrawCaughtAndSlowedOverlays();
    DrawBarrier();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// The title demo: walks right as if the key were held, never jumps and never
// enters a pipe; it only finishes a pipe phase left running from play.
static void UpdatePlayerOnTitle() {
    if (warpState != WARP_NONE) {
        CountPipeFrame();
    } else if (paused == 0 && stageRunning == 1 && clearState == CLEAR_NONE && gameOverState == GAME_OVER_NONE &&
               playerCaught == 0 && fellIntoHazard == 0) {
        playerFacing = 0;
        playerVelX += DEMO_ACCELERATION;
    }
    EndPipePhasesOnTitle();
    UpdateGravityRelief();
    // Whatever the flags: also in a pipe, under the clear banner and during
    // the return after a hazard.
    playerVelY = playerVelY + (DEMO_GRAVITY - gravityRelief);
    if (fellIntoHazard != 1) {
        LimitVerticalSpeed();
        LimitHorizontalSpeed(playerSlowed == 1 ? DEMO_SLOWED_TOP_SPEED : DEMO_TOP_SPEED);
    }
    MovePlayer();
    KeepPlayerInBounds();
    AnimateWalk();
    UpdateInvincibility();
    DrawPlayerSprite(false);
    ReturnAfterHazard();
    DrawCaughtAndSlowedOverlays();
}

void UpdatePlayer() {
    if (titleMode == 1) UpdatePlayerOnTitle();
    else UpdatePlayerInPlay();
    RestorePlayerDrawState();
}
