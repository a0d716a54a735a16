// Drawing the back and front tile layers.
#pragma once

void DrawBackgroundTiles();
void DrawMapTiles();
