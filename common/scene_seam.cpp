/*
 * Keeps a single fade callback; registering again replaces it, and nullptr clears it.
 */
#include "common/scene_seam.h"

static FadeRoutine registeredFade = nullptr;

void RegisterFadeRoutine(FadeRoutine routine) { registeredFade = routine; }

void RequestFade(int direction) {
    if (registeredFade) registeredFade(direction);
}
