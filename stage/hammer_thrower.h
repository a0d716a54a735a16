// Enemy kind 2: a thrower that stands still, faces the player and arcs a
// hammer at him every 76 frames while he is near.
#pragma once

// The kind-2 step of the enemies' routine.
void UpdateHammerThrowers();
