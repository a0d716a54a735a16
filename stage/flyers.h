// Enemy kinds 6, 7 and 8, which nothing defeats: the flyer that slows the
// player and takes his items, the jumper that leaps from its hidden home,
// and the big flyer with its volleys of five aimed shots.
#pragma once

// The kind-6, kind-7 and kind-8 steps of the enemies' routine.
void UpdateSlowingFlyers();
void UpdateJumpers();
void UpdateBigFlyers();
