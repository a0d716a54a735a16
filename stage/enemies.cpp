#include "stage/enemies.h"

void UpdateEnemies() {}
