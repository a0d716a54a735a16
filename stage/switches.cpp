#include "stage/switches.h"

int switchAActive = 0, switchATimer = 0;
int switchBActive = 0, switchBTimer = 0;
int switchCActive = 0, switchCTimer = 0;

void UpdateSwitchCountdowns() {}
