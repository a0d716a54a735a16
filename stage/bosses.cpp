#include "stage/bosses.h"

int boss1Active = 0, boss2Active = 0, boss3Active = 0, boss4Active = 0;

void UpdateBosses() {}
