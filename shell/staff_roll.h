// The bookkeeping of a cleared stage and the staff roll.
#pragma once

#include "shell/stage_loop.h"

extern float creditScrollY;
constexpr int CREDIT_LINE_SPACING = 80;
constexpr int CREDIT_LINE_COUNT = 16;
extern const wchar_t* const creditLines[CREDIT_LINE_COUNT];

// After a cleared stage: STAGE_AGAIN when the next stage follows at once,
// STAGE_TITLE after a replay or the staff roll.
StageResult FinishClearedStage();
// The credits over black; ends with FinishStaffRoll.
void RunStaffRoll();
// Marks the difficulty completed and stores it (or reloads after a replay).
void FinishStaffRoll();
