// The three countdown switches and their count blocks.
#pragma once

extern int switchAActive, switchATimer;
extern int switchBActive, switchBTimer;
extern int switchCActive, switchCTimer;

void UpdateSwitchCountdowns();
