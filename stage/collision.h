// Terrain collision and what each tile means to the player.
#pragma once

extern int toggleSwitch;
extern int playerInWater;

void CollidePlayerWithTiles();
