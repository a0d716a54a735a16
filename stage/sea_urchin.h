// The boss of stage 2-5: a sea urchin that circles the screen, bounces with
// its spines out, shoots them in eight directions, and grows angry at half
// strength.
#pragma once

enum SeaUrchinState {
    URCHIN_ASLEEP = -1,
    URCHIN_UP_RIGHT_SIDE = 0,
    URCHIN_LEFT_ALONG_TOP = 1,
    URCHIN_DOWN_LEFT_SIDE = 2,
    URCHIN_RIGHT_ALONG_BOTTOM = 3,
    URCHIN_BOUNCING = 4,
    URCHIN_HOLDING = 5,
    URCHIN_VOLLEY = 6,
    URCHIN_RELOADING = 7,
    URCHIN_SECOND_VOLLEY = 8,
    URCHIN_SINKING = 9,
};

// The sea urchin's block of the bosses' routine.
void UpdateSeaUrchin();
