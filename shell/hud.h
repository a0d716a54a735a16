// The HUD over a stage, and the per-frame routine it shares with the title menus.
#pragma once

// Once in every play, title and fade frame: the HUD while a stage is played,
// the title menus while the title runs.
void UpdateMenusOrHud();

// The HUD's half: caption, hearts, gauges and the boss bar.
void RunHud();
