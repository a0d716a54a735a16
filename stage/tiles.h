// Drawing the back and front tile layers.
#pragma once

// First column and row of the cell window; recomputed by every routine that uses them.
extern int windowFirstColumn;
extern int windowFirstRow;

void DrawBackgroundTiles();
void DrawMapTiles();
