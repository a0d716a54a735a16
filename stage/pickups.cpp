#include "stage/pickups.h"

int itemCount = 0;
int flyingStarCount = 0;
int blueStarCount = 0;
int starSwitchState = 0;

void UpdatePickupsAndFireballs() {}
