// Fading the screen to or from black while the world goes on.
#pragma once

#include "common/scene_seam.h"

void FadeScreen(int direction);
