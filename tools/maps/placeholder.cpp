// Stand-in maps. They are plain on purpose: flat ground with a few short
// gaps and steps, a start and a goal, or a boss's arena as its fight needs.
#include "maps/placeholder.h"

#include "maps/check.h"
#include "core/map_format.h"

namespace {

const int GROUND_TOP = 24, GROUND = 25;
// A gap ends in poison, so a fall costs something.
const int POISON = 13;

void Ground(FmfMap& m, int from, int to, int top) {
    for (int c = from; c <= to && c < m.width; c++)
        for (int r = top; r < m.height; r++) m.Set(LAYER_TERRAIN, c, r, r == top ? GROUND_TOP : GROUND);
}

FmfMap Arena(int stage) {
    FmfMap m;
    m.Resize(20, 15);
    int boss = 8 + stage / 5;
    // The ground stays clear of the boss's panel (screen y 438..462).
    Ground(m, 0, 19, 13);
    m.Set(LAYER_OBJECTS, 2, 12, OBJ_START);
    if (boss == OBJ_MOLE) {
        m.Set(LAYER_OBJECTS, 14, 12, OBJ_MOLE);
        for (int r = 9; r <= 12; r++) {
            m.Set(LAYER_MARKERS, 6, r, MARK_MOLE_RIGHT);
            m.Set(LAYER_MARKERS, 13, r, MARK_MOLE_LEFT);
        }
    }
    if (boss == OBJ_URCHIN) m.Set(LAYER_OBJECTS, 13, 7, OBJ_URCHIN);
    if (boss == OBJ_BOAR) m.Set(LAYER_OBJECTS, 12, 12, OBJ_BOAR);
    if (boss == OBJ_WITCH) m.Set(LAYER_OBJECTS, 13, 12, OBJ_WITCH);
    // Fire power from a block the player bumps from the start.
    m.Set(LAYER_TERRAIN, 4, 10, 92);
    return m;
}

}  // namespace

FmfMap PlaceholderMap(int stage, int difficulty) {
    if (IsBossStage(stage)) return Arena(stage);
    if (stage == MAP_STAGE_DEMO) {
        FmfMap m;
        m.Resize(60, 15);
        Ground(m, 0, 59, 13);
        m.Set(LAYER_OBJECTS, 2, 12, OBJ_START);
        m.Set(LAYER_OBJECTS, 50, 12, OBJ_GOAL);
        return m;
    }
    FmfMap m;
    m.Resize(100, 15);
    Ground(m, 0, 99, 13);
    int gap = 2 + difficulty;
    for (int at : {22, 44, 66})
        for (int c = at; c < at + gap; c++)
            for (int r = 13; r < 15; r++) m.Set(LAYER_TERRAIN, c, r, r == 14 ? POISON : 0);
    // A two-step rise and the stars that mark the way.
    Ground(m, 30, 35, 12);
    Ground(m, 32, 35, 11);
    for (int c = 50; c < 60; c += 2) m.Set(LAYER_OBJECTS, c, 10, OBJ_STAR);
    m.Set(LAYER_OBJECTS, 2, 12, OBJ_START);
    m.Set(LAYER_OBJECTS, 92, 12, OBJ_GOAL);
    if (stage == 19) m.Set(LAYER_TERRAIN, 6, 10, 94);
    return m;
}
