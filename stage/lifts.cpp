#include "stage/lifts.h"

int liftX[MAX_LIFTS], liftY[MAX_LIFTS], liftInitX[MAX_LIFTS], liftInitY[MAX_LIFTS];
int liftKind[MAX_LIFTS];
int liftDirection[MAX_LIFTS];
int liftVelX[MAX_LIFTS], liftVelY[MAX_LIFTS];
int liftState[MAX_LIFTS];
int liftRidden[MAX_LIFTS], liftWaitTimer[MAX_LIFTS], liftActive[MAX_LIFTS];
int liftCount = 0;

void UpdateLifts() {}
