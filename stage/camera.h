// The camera: scroll offsets that follow the player, clamped to the map.
#pragma once

extern float scrollX;
extern float scrollY;
extern int cameraFollow;

void UpdateCamera();
