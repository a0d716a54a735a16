#include "stage/lifts.h"

void UpdateLifts() {}
