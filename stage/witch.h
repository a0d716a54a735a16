// The boss of stage 4-5: a giant witch who waits until the player keeps his
// distance, then casts magic balls at him, more and faster at half strength.
#pragma once

enum WitchState {
    WITCH_ASLEEP = -1,
    WITCH_WAITING = 0,
    WITCH_FIRST_ATTACK = 1,
    WITCH_SECOND_ATTACK = 2,
    WITCH_SINKING = 3,
};

// The witch's block of the bosses' routine.
void UpdateWitch();
