// One play frame of the busiest sample stage: every routine of the frame with
// the software drawing, headless, without pacing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/busiest_stage.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/enemies.h"
#include "stage/pickups.h"
#include "stage/stage_loader.h"

namespace {

bool StartGameData() {
    if (chdir(TEST_RUN_DIR) != 0) return false;
    if (!platform::test::BeginHeadless("")) return false;
    if (DxLib_Init() == -1) return false;
    CreateFonts();
    OpenDataArchive();
    LoadTextures();
    LoadSounds();
    return true;
}


void PlayFrame(benchmark::State& state) {
    static bool started = StartGameData();
    if (!started) {
        state.SkipWithError("no sample data in the run folder");
        return;
    }
    static int stage = BusiestStage();
    currentStage[DIFFICULTY_NORMAL] = static_cast<int8_t>(stage);
    LoadStage(stage);
    ResetPlayState(false);
    stageRunning = 1;  // past the intro banner: everything moves
    for (auto _ : state) {
        if (RunPlayFrame() != PLAY_CONTINUE) {
            LoadStage(stage);
            ResetPlayState(false);
            stageRunning = 1;
        }
    }
    state.SetLabel("stage " + std::to_string(stage));
}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
