// The four bosses: wake-up, shared rules and each fight.
#pragma once

extern int boss1Active, boss2Active, boss3Active, boss4Active;  // 0 none, 1 present, -1 defeated

void UpdateBosses();
