// The boss of stage 3-5: a boar that hops on its floor and charges across the
// screen, faster in its second phase; a stomp stuns it.
#pragma once

enum BoarState {
    BOAR_ASLEEP = -1,
    BOAR_FIRST_HOP = 1,
    BOAR_SECOND_HOP = 3,
    BOAR_THIRD_HOP = 5,
    BOAR_CHARGE_LEFT = 6,
    BOAR_CHARGE_RIGHT = 7,
    BOAR_SECOND_PHASE = 8,
    BOAR_FIRST_FAST_HOP = 9,
    BOAR_LAST_FAST_HOP = 17,  // 9, 11, 13, 15, 17: five hops
    BOAR_FAST_CHARGE_LEFT = 18,
    BOAR_FAST_CHARGE_RIGHT = 19,
    BOAR_SINKING = 20,
};

// The boar's block of the bosses' routine.
void UpdateBoar();
