// The boss of stage 2-5: a sea urchin that circles the screen, bounces with
// its spines out, shoots them in eight directions, and grows angry at half
// strength.
#pragma once

// The sea urchin's block of the bosses' routine.
void UpdateSeaUrchin();
