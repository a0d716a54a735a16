// The camera: scroll offsets that follow the player, clamped to the map.
#pragma once

extern float scrollX;
extern float scrollY;
extern int cameraFollow;

// At every stage and demo start the camera follows the player.
void ResetCameraForStage();

void UpdateCamera();
