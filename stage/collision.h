// Terrain collision and what each tile means to the player.
#pragma once

extern int toggleSwitch;  // flips on every head bump of a toggle block
// Both describe only the latest CollidePlayerWithTiles call.
extern int playerInWater;
extern int playerOnGround;  // landed on an ordinary solid tile: a spring throws only from there

// At every stage and demo start: out of the water, the toggle at 0.
void ResetCollisionForStage();

// Resolves the player against the tiles around him, then reads the markers
// there and runs the air gauge. Called after every actor of the frame moved.
void CollidePlayerWithTiles();
