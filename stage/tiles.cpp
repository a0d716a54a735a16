#include "stage/tiles.h"

void DrawBackgroundTiles() {}
void DrawMapTiles() {}
