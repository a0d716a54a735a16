#include "stage/stage_loader.h"

#include "shell/save_file.h"
#include "shell/startup.h"
#include "stage/background.h"
#include "stage/stage_table.h"

const wchar_t* stageCodeText = L"";
const wchar_t* stageTitleText = L"";
int stageGimmick = GIMMICK_NONE;
int stageBgmWorld = 0;
int stageHasBoss = 0;
int goalPresent = 0;
int goalX = 0;
int goalY = 0;

void LoadStage(int n) {
    // No menu produces another number; a damaged value must not index the
    // stage table.
    const StageDefinition* row = nullptr;
    if (n == DEMO_STAGE) row = &demoStageDefinition;
    else if (n >= 1 && n <= STAGE_COUNT) row = &stageDefinitions[n];
    else ShowFatalError(L"ステージの読み込みに失敗しました。");

    stageCodeText = row->codeText;
    stageTitleText = row->title;
    backgroundIndex = areaBackgroundIndex = row->backgroundIndex;
    stageGimmick = row->gimmick;
    if (row->musicWorld >= 0) stageBgmWorld = row->musicWorld;

    wchar_t path[32];
    GetStageMapPath(difficulty, n, path, 32);
    ReadStageMap(path);
}
