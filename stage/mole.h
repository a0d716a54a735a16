// The boss of stage 1-5: a mole that rises from under its meadow, throws
// hammers from the top of its climb, dives when the player comes near and
// comes up again on the side he is not. The camera keeps following him.
#pragma once

// What the mole is doing; it sinks after a stomp.
enum MoleState { MOLE_ASLEEP = -1, MOLE_RISING = 0, MOLE_DIVING = 1, MOLE_ATTACKING = 2, MOLE_SINKING = 3 };

// The mole's block of the bosses' routine.
void UpdateMole();
