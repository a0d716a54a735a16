// The stage loader: applies a stage's row, reads its map and fills the tables.
#pragma once

// Stage information, set by every load.
extern const wchar_t* stageCodeText;
extern const wchar_t* stageTitleText;
extern int stageGimmick;
extern int stageBgmWorld;
extern int stageHasBoss;
extern int goalPresent;
extern int goalX;
extern int goalY;

// n is DEMO_STAGE or 1 to 20; anything else, or a bad map file, ends the
// program with the stage-load message.
void LoadStage(int n);

// Stage play's part of the shell's reset after every load: each area of
// stage play resets its own per-stage values. The title demo (demo true)
// keeps the jump item.
void ResetStageAfterLoad(bool demo);
