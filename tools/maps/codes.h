// What each map code means to the tools: the terrain classes of the player's
// collision, the object and marker codes.
#pragma once

// Terrain (layer 0).
inline bool IsOrdinarySolid(int t) { return (t >= 24 && t <= 71) || (t >= 119 && t <= 121) || (t >= 131 && t <= 163); }
inline bool IsPipe(int t) { return t >= 72 && t <= 91; }
// A subset of IsPipe: 72..79 pass both tests, 80..91 pass IsPipe alone.
inline bool IsPipeMouth(int t) { return t >= 72 && t <= 79; }
inline bool IsItemBlock(int t) { return t >= 92 && t <= 95; }
inline bool IsConveyor(int t) { return t >= 96 && t <= 101; }
inline bool IsToggleBlock(int t) { return t == 102 || t == 103; }
inline bool IsStarBlock(int t) { return t >= 106 && t <= 111; }
// The last three star block codes. StarBlocks in moves.cpp lets the player land on these and bump
// them from below, but gives them no solid sides.
inline bool IsHiddenStarBlock(int t) { return t >= 109 && t <= 111; }
// The result repeats every three codes, so a hidden block gives the same number as its visible
// counterpart: 107 and 110 both leave remainder 1 and give 20. Test IsStarBlock first, since other
// codes get a number too: 105 leaves -1 and gives 40.
inline int StarBlockBurst(int t) { return (t - 106) % 3 == 0 ? 6 : (t - 106) % 3 == 1 ? 20 : 40; }
inline bool IsSwitchFloor(int t) { return t >= 112 && t <= 114; }
inline bool IsCountBlock(int t) { return t >= 115 && t <= 117; }
inline bool IsStarSwitch(int t) { return t == 118; }
inline bool IsOneWayFront(int t) { return t >= 122 && t <= 124; }
inline bool IsFadingA(int t) { return t >= 125 && t <= 127; }
inline bool IsFadingB(int t) { return t >= 128 && t <= 130; }
inline bool IsHurtTile(int t) { return (t >= 4 && t <= 7) || (t >= 20 && t <= 23); }
inline bool IsPoison(int t) { return t >= 13 && t <= 15; }
inline bool IsMagma(int t) { return t >= 17 && t <= 19; }
inline bool IsHazard(int t) { return IsPoison(t) || IsMagma(t); }
inline bool IsWater(int t) { return t >= 9 && t <= 11; }
// Not the same set that stops the player: hurt tiles, poison and magma count as solid here, while
// switch floors, count blocks and the star switch (112..118) do not. Code 131 is an ordinary solid
// but fails this test.
inline bool IsEnemySolid(int t) {
    return (t >= 2 && t <= 7) || (t >= 12 && t <= 111) || (t >= 119 && t <= 121) || (t >= 132 && t <= 163);
}

// Objects (layer 1).
enum ObjectCode {
    OBJ_FOLLOWER = 1, OBJ_THROWER = 2, OBJ_WALKER = 3, OBJ_FISH = 4, OBJ_CATCHER = 5,
    OBJ_SLOW_FLYER = 6, OBJ_JUMPER = 7, OBJ_BIG_FLYER = 8,
    OBJ_MOLE = 9, OBJ_URCHIN = 10, OBJ_BOAR = 11, OBJ_WITCH = 12,
    OBJ_LIFT_SHORT_LEFT = 17, OBJ_LIFT_LONG_LEFT = 18, OBJ_LIFT_SHORT_UP = 19, OBJ_LIFT_LONG_UP = 20,
    OBJ_GOAL = 21, OBJ_STAR = 22, OBJ_TIMED_STAR = 23, OBJ_HEART = 24, OBJ_START = 31,
};
inline bool IsEnemy(int o) { return o >= 1 && o <= 8; }
inline bool IsBoss(int o) { return o >= 9 && o <= 12; }
inline bool IsLift(int o) { return o >= 17 && o <= 20; }
// Codes 18 and 20 are the long lifts. Any other code gives 3, lift or not, so test IsLift first.
inline int LiftWidthCells(int o) { return (o == 18 || o == 20) ? 5 : 3; }
inline bool IsFollowerKind(int o) { return o == 1 || o == 4 || o == 5; }

// Markers (layer 2).
enum MarkerCode {
    MARK_LEFT = 1, MARK_RIGHT = 2, MARK_UP = 3, MARK_DOWN = 4, MARK_PASSABLE = 5,
    MARK_MOLE_RIGHT = 32, MARK_MOLE_LEFT = 33, MARK_WIND_OFF = 70, MARK_WIND_ON = 71,
    MARK_ROUTE_STOP = 72, MARK_SPRING = 73,
};
inline bool IsTurnMarker(int m) { return m >= 1 && m <= 4; }
inline bool IsSpeedMarker(int m) { return m >= 64 && m <= 69; }
inline bool IsRouteMarker(int m) { return IsTurnMarker(m) || IsSpeedMarker(m) || m == 72; }
inline bool IsAreaMarker(int m) { return m >= 6 && m <= 15; }
inline bool IsEntranceMarker(int m) { return m >= 16 && m <= 23; }
inline bool IsExitMarker(int m) { return m >= 24 && m <= 31; }
// The range includes 33, which is also MARK_MOLE_LEFT, so that marker passes this test too.
inline bool IsDurationMarker(int m) { return m >= 33 && m <= 63; }
