// The bookkeeping of a cleared stage and the staff roll.
#pragma once

#include "shell/stage_loop.h"

// After a cleared stage: the next stage, the staff roll or the title.
StageResult FinishClearedStage();
void RunStaffRoll();
