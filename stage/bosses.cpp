#include "stage/bosses.h"

#include "platform/platform.h"
#include "stage/boar.h"
#include "stage/mole.h"
#include "stage/sea_urchin.h"
#include "stage/witch.h"

// UpdateBosses tests for exactly 1, so both the initial 0 and the -1 of a defeated boss skip its
// step.
int boss1Active = 0, boss2Active = 0, boss3Active = 0, boss4Active = 0;
int boss1State = -1, boss2State = -1, boss3State = -1, boss4State = -1;
int boss1Hp = 0, boss2Hp = 0, boss3Hp = 0, boss4Hp = 0;
int boss1HpMax = 0, boss2HpMax = 0, boss3HpMax = 0, boss4HpMax = 0;
int boss1HpShown = 0, boss2HpShown = 0, boss3HpShown = 0, boss4HpShown = 0;
float boss1HpRatio = 1.0f, boss2HpRatio = 1.0f, boss3HpRatio = 1.0f, boss4HpRatio = 1.0f;
int boss1Hurt = 0, boss1HurtTimer = 0, boss2Hurt = 0, boss2HurtTimer = 0, boss3Hurt = 0, boss3HurtTimer = 0;

int boss1X = 0, boss1Y = 0, boss1HomeY = 0, boss1Frame = 0;
int boss1ShotActive[BOSS1_HAMMERS];
float boss1ShotX[BOSS1_HAMMERS], boss1ShotY[BOSS1_HAMMERS];
float boss1ShotVelX[BOSS1_HAMMERS], boss1ShotVelY[BOSS1_HAMMERS];

float boss2X = 0, boss2Y = 0, boss2VelX = 0, boss2VelY = 0;
int boss2Timer = 0, boss2Angry = 0, boss2HitCount = 0;
float boss2SpineX[BOSS2_SPINES], boss2SpineY[BOSS2_SPINES];
float boss2SpineVelX[BOSS2_SPINES], boss2SpineVelY[BOSS2_SPINES];

float boss3X = 0, boss3Y = 0, boss3VelX = 0, boss3VelY = 0;

float boss4X = 0, boss4Y = 0;
int boss4Timer = 0;
int boss4ShotActive[BOSS4_BALLS];
float boss4ShotX[BOSS4_BALLS], boss4ShotY[BOSS4_BALLS], boss4ShotAngle[BOSS4_BALLS];
float boss4ShotVelX[BOSS4_BALLS], boss4ShotVelY[BOSS4_BALLS];

void UpdateBosses() {
    if (boss1Active == 1) UpdateMole();
    // The blend mode is global to the drawing library and SetHurtFlash can leave it inverted.
    // Resetting it after each boss keeps one boss's flash off the next boss and off whatever is
    // drawn after the last.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    if (boss2Active == 1) UpdateSeaUrchin();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    if (boss3Active == 1) UpdateBoar();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    if (boss4Active == 1) UpdateWitch();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
