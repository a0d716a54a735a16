// The in-game HUD.
#pragma once

// The HUD while playing, the title menus on the title.
void UpdateMenusOrHud();
