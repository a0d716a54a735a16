#include "shell/staff_roll.h"

StageResult FinishClearedStage() { return STAGE_AGAIN; }
void RunStaffRoll() {}
