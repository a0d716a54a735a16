// The one way stage play reaches up into the shell: the title demo finishes a
// pipe phase left over from play by warping itself, behind the shell's fade.
// The shell registers its fade at start-up; without one the warp happens
// without a fade.
#pragma once

enum FadeDirection { FADE_OUT = 0, FADE_IN = 1 };

using FadeRoutine = void (*)(int direction);

void RegisterFadeRoutine(FadeRoutine routine);
void RequestFade(int direction);
