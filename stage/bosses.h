// The four bosses: wake-up, shared rules and each fight.
#pragma once

constexpr int BOSS1_HAMMERS = 30;
constexpr int BOSS2_SPINES = 8;
constexpr int BOSS4_BALLS = 20;

// Boss status, one set per boss: active 0 none, 1 present, -1 defeated;
// state -1 asleep, 0 and above awake (each boss's states in its own header).
extern int boss1Active, boss2Active, boss3Active, boss4Active;
extern int boss1State, boss2State, boss3State, boss4State;
extern int boss1Hp, boss2Hp, boss3Hp, boss4Hp;
extern int boss1HpMax, boss2HpMax, boss3HpMax, boss4HpMax;
extern int boss1HpShown, boss2HpShown, boss3HpShown, boss4HpShown;
extern float boss1HpRatio, boss2HpRatio, boss3HpRatio, boss4HpRatio;
extern int boss1Hurt, boss1HurtTimer, boss2Hurt, boss2HurtTimer, boss3Hurt, boss3HurtTimer;

// The mole (its states in mole.h). Its hammers are centred on their positions.
extern int boss1X, boss1Y, boss1HomeY, boss1Frame;
extern int boss1ShotActive[BOSS1_HAMMERS];
extern float boss1ShotX[BOSS1_HAMMERS], boss1ShotY[BOSS1_HAMMERS];
extern float boss1ShotVelX[BOSS1_HAMMERS], boss1ShotVelY[BOSS1_HAMMERS];

// The sea urchin.
extern float boss2X, boss2Y, boss2VelX, boss2VelY;
extern int boss2Timer, boss2Angry, boss2HitCount;
extern float boss2SpineX[BOSS2_SPINES], boss2SpineY[BOSS2_SPINES];
extern float boss2SpineVelX[BOSS2_SPINES], boss2SpineVelY[BOSS2_SPINES];

// The boar.
extern float boss3X, boss3Y, boss3VelX, boss3VelY;

// The witch.
extern float boss4X, boss4Y;
extern int boss4Timer;
extern int boss4ShotActive[BOSS4_BALLS];
extern float boss4ShotX[BOSS4_BALLS], boss4ShotY[BOSS4_BALLS], boss4ShotAngle[BOSS4_BALLS];
extern float boss4ShotVelX[BOSS4_BALLS], boss4ShotVelY[BOSS4_BALLS];

// Moves, collides and draws every boss present on the stage: the mole, then
// the sea urchin, the boar and the witch. Each call is one whole step; a
// fade-out calls it twice a frame, and the bosses then run twice as fast.
void UpdateBosses();
