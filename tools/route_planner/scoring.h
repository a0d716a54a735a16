// Scoring a copy of the game: how far the player still is from the goal (or
// the item the stage needs), what the line cost him, and in a boss fight the
// boss's hit points.
#pragma once

namespace planner {

// What the search started from.
struct Baseline {
    int life = 0;
};
extern Baseline baseline;

int LifeNow();

// Lives a line may pay and go on. Where the player has made no way for a
// while, a line may take a hit to get past what hurts him (a thrower on his
// ledge): the hit is scored, and the line shows the way made past it. A fall
// and a game over always end a line.
extern int hitsAllowed;
extern int searchLevel;           // above 0 while the player makes no way
extern bool breakableBlocksLeft;  // set at each search

bool StageCleared();
bool StageLost();
int BossHitPoints();

// The item a stage cannot be done without: the air item in space (the breath
// runs out at once, and with it the player floats over the walls), the fire
// power against the witch (only fireballs harm her). 0 when none is wanted.
int WantedItem();
// Before each search, while he makes no way: whether the jump item lies
// nearer than the goal, so that WantedItem sends him for it.
void WeighTheJumpItem();
// The field towards the wanted item: the cells where the player's centre is
// when he takes it (an item let out of its block), or else when his head
// bumps a block that holds it. A walk around the block, not through it: from
// below, a block's item sits a cell above it, on top.
void BuildItemField(int kind);

// The score of the copy as it stands, after framesUsed frames of its line.
double Score(int framesUsed);

}  // namespace planner
