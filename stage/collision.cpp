#include "stage/collision.h"

int toggleSwitch = 0;
int playerInWater = 0;

void CollidePlayerWithTiles() {}
