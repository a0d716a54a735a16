#include "stage/camera.h"

float scrollX = 0.0f;
float scrollY = 0.0f;
int cameraFollow = 1;

void UpdateCamera() {}
