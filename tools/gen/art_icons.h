// The item emblems, shared by the item blocks of the tile sheet and the
// items that pop out of them, so a block shows what it gives.
#pragma once

#include <string>

#include "gen/art.h"

// kind: "fire", "jump", "air" or "barrier"; r is the emblem's half size.
void DrawItemIcon(Canvas& canvas, const Art& art, const std::string& kind, float cx, float cy, float r);
// The player's fireball, a hot glowing ball.
void DrawFireball(Canvas& canvas, const Art& art, float cx, float cy, float r);
