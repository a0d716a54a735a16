// The title loop over the self-playing demo stage.
#pragma once

#include "common/play_state.h"
#include "stage/stage_table.h"

// The stage-select list, element i naming stage i + 1; filled by EnterTitle.
extern const wchar_t* stageNames[STAGE_COUNT];

// The title entry and the title loop; returns when a menu starts play or the
// window has closed. Every return to the title comes back through here from
// the main cycle.
void RunTitleScreen();
// The first steps of the title: menu state, music, the stage names.
void EnterTitle();
// One frame over the demo; false when the title frames end.
bool RunTitleFrame();

// The demo's pickups and hits change the life and stars of the difficulty on
// the title, where no HUD clamps them and no game over ends them. The title
// keeps the values it was entered with (or those a menu has just loaded or
// reset) and puts them back when it is left for play.
void KeepLifeAndStarsForPlay();
