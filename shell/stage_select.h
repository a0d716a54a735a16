// The stage select of the title menus: the reached stages of the difficulty,
// the refusal of a stage not reached yet and the replay question.
#pragma once

extern int selectableStageCount;
// The stage index the start takes: the one the confirm tested.
extern int selectedStageIndex;
extern int notSelectableTimer;

// The input of the stage select, the refusal and the replay question.
void HandleStageSelectInput();
// The list with its five-row window; true when the menus' call ends here.
bool DrawStageList();
void DrawReplayConfirm();
// Hands the chosen stage to the stage loop and leaves the title.
void StartSelectedStage();
