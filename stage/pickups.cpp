#include "stage/pickups.h"

int starBlockX[MAX_STAR_BLOCKS], starBlockY[MAX_STAR_BLOCKS];
int starBlockState[MAX_STAR_BLOCKS];
int starBlockBurst[MAX_STAR_BLOCKS];
int starBlockCount = 0;

float flyingStarX[MAX_FLYING_STARS], flyingStarY[MAX_FLYING_STARS];
float flyingStarVelX[MAX_FLYING_STARS], flyingStarVelY[MAX_FLYING_STARS];
int flyingStarLife[MAX_FLYING_STARS], flyingStarActive[MAX_FLYING_STARS];
int flyingStarCount = 0;

int placedStarX[MAX_PLACED_STARS], placedStarY[MAX_PLACED_STARS], placedStarActive[MAX_PLACED_STARS];
int placedStarCount = 0;
int timedStarX[MAX_PLACED_STARS], timedStarY[MAX_PLACED_STARS], timedStarActive[MAX_PLACED_STARS];
int timedStarCount = 0;
int heartX[MAX_PLACED_STARS], heartY[MAX_PLACED_STARS], heartActive[MAX_PLACED_STARS];
int heartCount = 0;

float blueStarX[MAX_BLUE_STARS], blueStarY[MAX_BLUE_STARS], blueStarVelY[MAX_BLUE_STARS];
int blueStarLife[MAX_BLUE_STARS], blueStarActive[MAX_BLUE_STARS];
int blueStarCount = 0;

int itemX[MAX_ITEMS], itemY[MAX_ITEMS], itemKind[MAX_ITEMS], itemActive[MAX_ITEMS];
int itemCount = 0;

int starSwitchState = 0;
int starSwitchTimer = 0;

void UpdatePickupsAndFireballs() {}
