// The boss of stage 4-5: a giant witch who waits until the player keeps his
// distance, then casts magic balls at him, more and faster at half strength.
#pragma once

// The witch's block of the bosses' routine.
void UpdateWitch();
