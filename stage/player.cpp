#include "stage/player.h"
#include "stage/invincibility.h"

#include "common/play_state.h"
#include "core/movement.h"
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
// DrawBarrier runs barrierAnimFrame through 0 to 3 and counts barrierCooldown down to 0;
// barrierHits of 3, 2 or 1 picks the picture.
int barrierActive = 0, barrierCooldown = 0, barrierHits = 0, barrierAnimFrame = 0;
float gravityRelief = 0.0f;

static_assert(CLEAR_NONE == MOVE_CLEAR_NONE && CLEAR_DESCENDING == MOVE_CLEAR_DESCENDING,
              "the movement core compares the clear state by these numbers");
static_assert(GAME_OVER_NONE == 0, "the movement core takes 0 for no game over");

bool PlayerInputHeld(int keyCode, int padBit) {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(keyCode) == 1;
    // The mask leaves the bit's own value, not 1: a held bit of value 4 gives 4, so the test is
    // against zero.
    return (padState & padBit) != 0;
}

int JumpInputState() {
    if (inputDevice == INPUT_KEYBOARD) return CheckHitKey(KEY_INPUT_Z);
    return padState & PAD_INPUT_1;
}

// Has to list the same fields as StorePlayerBody. A field missing from either one would lose the
// core's change at the next round trip.
MoveBody PlayerBody() {
    MoveBody body;
    body.x = playerX;
    body.y = playerY;
    body.velX = playerVelX;
    body.velY = playerVelY;
    body.windForce = windForce;
    body.walkDistance = walkDistance;
    body.gravityRelief = gravityRelief;
    body.airborne = playerAirborne;
    body.facing = playerFacing;
    body.animFrame = playerAnimFrame;
    body.jumpLatch = jumpLatch;
    body.onGround = playerOnGround;
    body.inWater = playerInWater;
    body.pipeContactBits = pipeContactBits;
    return body;
}

void StorePlayerBody(const MoveBody& body) {
    playerX = body.x;
    playerY = body.y;
    playerVelX = body.velX;
    playerVelY = body.velY;
    windForce = body.windForce;
    walkDistance = body.walkDistance;
    gravityRelief = body.gravityRelief;
    playerAirborne = body.airborne;
    playerFacing = body.facing;
    playerAnimFrame = body.animFrame;
    jumpLatch = body.jumpLatch;
    playerOnGround = body.onGround;
    playerInWater = body.inWater;
    pipeContactBits = body.pipeContactBits;
}

// The flags as they stand now; the pipe steps read them again after they ran.
static MoveScene PlayerScene() {
    MoveScene scene;
    scene.paused = paused;
    scene.stageRunning = stageRunning;
    scene.clearState = clearState;
    scene.gameOverState = gameOverState;
    // Any warp state other than WARP_NONE counts as being in a pipe.
    scene.inPipe = warpState != WARP_NONE;
    scene.caught = playerCaught;
    scene.slowed = playerSlowed;
    scene.fellIntoHazard = fellIntoHazard;
    scene.hasJumpItem = hasJumpItem;
    scene.hasAirItem = hasAirItem;
    scene.cameraFollow = cameraFollow;
    scene.scrollX = scrollX;
    scene.mapWidth = mapWidth;
    scene.mapHeight = mapHeight;
    return scene;
}

static MoveInput PlayerInput() {
    MoveInput input;
    input.left = PlayerInputHeld(KEY_INPUT_LEFT, PAD_INPUT_LEFT);
    input.right = PlayerInputHeld(KEY_INPUT_RIGHT, PAD_INPUT_RIGHT);
    input.jump = JumpInputState();
    input.controller = inputDevice != INPUT_KEYBOARD;
    return input;
}

static void PlayJumpSound(void*) { PlaySoundEffect(SOUND_JUMP); }

// The pipe steps work on the globals: the body goes out before and comes
// back after, and the flags are read again (a pipe entered, a title warp
// that ran its fades).
static void RunPipeStepOnGlobals(void*, PipeStep step, MoveBody& body, MoveScene& scene) {
    StorePlayerBody(body);
    switch (step) {
    case PIPE_COUNT_FRAME: CountPipeFrame(); break;
    case PIPE_ENTER: EnterPipeAtMouth(); break;
    case PIPE_END_PHASES: EndPipePhases(); break;
    case PIPE_END_PHASES_ON_TITLE: EndPipePhasesOnTitle(); break;
    case PIPE_TRAVEL: TravelThroughPipe(); break;
    }
    body = PlayerBody();
    scene = PlayerScene();
}

static MoveHooks PlayerHooks() {
    MoveHooks hooks;
    hooks.jumped = PlayJumpSound;
    hooks.pipe = RunPipeStepOnGlobals;
    return hooks;
}

static void UpdatePlayerInPlay() {
    MoveBody body = PlayerBody();
    MoveScene scene = PlayerScene();
    StepPlayerInPlay(body, PlayerInput(), scene, PlayerHooks());
    // The rules and drawing below read playerX, playerY and the other globals, so they must come
    // after this.
    StorePlayerBody(body);
    StartGameOverWhenLifeIsGone();
    UpdateInvincibility();
    DrawPlayerSprite(true);
    CountEscapePresses();
    ReturnAfterHazard();
    DrawCaughtAndSlowedOverlays();
    DrawBarrier();
    // DrawBarrier returns with alpha blending still set when the barrier is up.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// The title demo: walks right as if the key were held, never jumps and never
// enters a pipe; it only finishes a pipe phase left running from play.
static void UpdatePlayerOnTitle() {
    MoveBody body = PlayerBody();
    MoveScene scene = PlayerScene();
    // No MoveInput is passed, so the controls cannot steer the demo. The barrier is not drawn on
    // this path either, which also leaves its cooldown standing.
    StepPlayerOnTitle(body, scene, PlayerHooks());
    StorePlayerBody(body);
    UpdateInvincibility();
    DrawPlayerSprite(false);
    ReturnAfterHazard();
    DrawCaughtAndSlowedOverlays();
}

void UpdatePlayer() {
    if (titleMode == 1) UpdatePlayerOnTitle();
    else UpdatePlayerInPlay();
    // Follows both paths, so a tint or blend mode set for the player does not carry over to what
    // is drawn next.
    RestorePlayerDrawState();
}

void ResetPlayerForStage(bool demo) {
    playerFacing = 0;
    playerSlowed = 0;
    hasFirePower = 0;
    hasAirItem = 0;
    if (!demo) hasJumpItem = 0;
    playerVelX = 0.0f;
    playerVelY = 0.0f;
    walkDistance = 0.0f;
    playerAnimFrame = 0;
    barrierActive = 0;
    barrierCooldown = 0;
    barrierHits = 0;
    barrierAnimFrame = 0;
}
