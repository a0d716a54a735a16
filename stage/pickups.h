// Stars, hearts, items, star blocks and the extra life; the fireballs.
#pragma once

extern int itemCount;
extern int flyingStarCount;
extern int blueStarCount;
extern int starSwitchState;  // 0 idle, 1 running, 2 spent

void UpdatePickupsAndFireballs();
