// The stage table, written once for the game and the tools: each stage's
// code text, title, background, gimmick and music world, and the rule that
// names its map file.
#pragma once

constexpr int STAGE_COUNT = 20;
constexpr int STAGES_PER_WORLD = 5;
constexpr int DEMO_STAGE = -1;

enum StageGimmick { GIMMICK_NONE = 0, GIMMICK_WIND = 1, GIMMICK_SPACE = 2 };

struct StageDefinition {
    const wchar_t* codeText;
    const wchar_t* title;
    int backgroundIndex;
    int gimmick;
    int musicWorld;  // -1: the demo keeps the music world it had
};

// Rows 1 to 20; row 0 is unused.
extern const StageDefinition stageDefinitions[STAGE_COUNT + 1];
extern const StageDefinition demoStageDefinition;

// World 1 to 4 and stage 1 to 5 within it, of a stage 1 to 20.
inline int WorldOfStage(int stage) { return (stage - 1) / STAGES_PER_WORLD + 1; }
inline int StageInWorld(int stage) { return (stage - 1) % STAGES_PER_WORLD + 1; }
// The fifth stage of every world is a boss fight.
inline bool IsBossStage(int stage) { return stage >= 1 && stage <= STAGE_COUNT && StageInWorld(stage) == 5; }

// "mapDWS.fmf" (difficulty + 1, world, stage) for stages 1 to 20 and
// "demomap.fmf" for the demo, as a C string of at most 15 characters; false
// for any other stage or difficulty.
bool StageMapFileName(int difficulty, int stage, char* name, int nameLength);
