// The title menus over the demo stage: the top menu, difficulty, continue or
// start over, the erase question, the options and the stage select.
#pragma once

// The menus' half of every title and title-fade frame.
void UpdateTitleMenus();
