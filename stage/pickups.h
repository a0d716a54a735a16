// Stars, hearts, items, star blocks and the extra life.
#pragma once

#include "core/map_format.h"

// The tables' sizes are what a map may hold (the map checker refuses more).
constexpr int MAX_STAR_BLOCKS = MAP_MAX_STAR_BLOCKS;
constexpr int MAX_FLYING_STARS = MAP_MAX_FLYING_STARS;
constexpr int MAX_PLACED_STARS = MAP_MAX_PLACED_PICKUPS;
constexpr int MAX_BLUE_STARS = MAP_MAX_SHELL_WALKERS;
constexpr int MAX_ITEMS = MAP_MAX_ITEMS;

extern int starBlockX[MAX_STAR_BLOCKS], starBlockY[MAX_STAR_BLOCKS];
extern int starBlockState[MAX_STAR_BLOCKS];  // 1 visible, 2 used, 3 hidden
extern int starBlockBurst[MAX_STAR_BLOCKS];
extern int starBlockCount;
extern int starBlockBumped;  // the head met a star block in this frame

extern float flyingStarX[MAX_FLYING_STARS], flyingStarY[MAX_FLYING_STARS];
extern float flyingStarVelX[MAX_FLYING_STARS], flyingStarVelY[MAX_FLYING_STARS];
extern int flyingStarLife[MAX_FLYING_STARS], flyingStarActive[MAX_FLYING_STARS];
extern int flyingStarCount;

extern int placedStarX[MAX_PLACED_STARS], placedStarY[MAX_PLACED_STARS], placedStarActive[MAX_PLACED_STARS];
extern int placedStarCount;
extern int timedStarX[MAX_PLACED_STARS], timedStarY[MAX_PLACED_STARS], timedStarActive[MAX_PLACED_STARS];
extern int timedStarCount;
extern int heartX[MAX_PLACED_STARS], heartY[MAX_PLACED_STARS], heartActive[MAX_PLACED_STARS];
extern int heartCount;

extern float blueStarX[MAX_BLUE_STARS], blueStarY[MAX_BLUE_STARS], blueStarVelY[MAX_BLUE_STARS];
extern int blueStarLife[MAX_BLUE_STARS], blueStarActive[MAX_BLUE_STARS];
extern int blueStarCount;

extern int itemX[MAX_ITEMS], itemY[MAX_ITEMS], itemKind[MAX_ITEMS], itemActive[MAX_ITEMS];
extern int itemCount;

extern int starSwitchState;  // 0 idle, 1 running, 2 spent
extern int starSwitchTimer;

// At every stage and demo start: no flying stars, blue stars or items, and
// the star switch idle. The loader fills the tables of the map's own.
void ResetPickupsForStage();

// Stars for an extra life, by difficulty.
extern const int STARS_PER_EXTRA_LIFE[3];

// Star blocks, stars, hearts and items (moved, taken and drawn), then the
// fire key and the fireballs. Runs in every play, title and fade frame.
void UpdatePickupsAndFireballs();

// The blue star a broken shell walker leaves; nothing when the table is full.
void DropBlueStar(float x, float y);
