#include "stage/camera.h"

#include "common/play_state.h"
#include "stage/player.h"
#include "stage/stage_table.h"

float scrollX = 0.0f;
float scrollY = 0.0f;
int cameraFollow = 1;

void UpdateCamera() {
    if (paused == 0 && cameraFollow == 1) {
        // The player's screen position plus a look-ahead moves 9.5 % of the
        // way to (304, 240) per frame.
        scrollX = scrollX - (((playerX - 304.0f) + scrollX) + playerVelX * 8.0f) * 0.095f;
        scrollY = scrollY - (((playerY - 240.0f) + scrollY) + playerVelY * 6.0f) * 0.095f;
    }
    // The lower bound comes last and wins: a map narrower than the screen is
    // shown against its right edge.
    if (scrollX > 0.0f) scrollX = 0.0f;
    if (scrollX < 640.0f - mapWidth * 32.0f) scrollX = 640.0f - mapWidth * 32.0f;
    if (scrollY > 0.0f) scrollY = 0.0f;
    if (scrollY < 480.0f - mapHeight * 32.0f) scrollY = 480.0f - mapHeight * 32.0f;
}

void ResetCameraForStage() { cameraFollow = 1; }
