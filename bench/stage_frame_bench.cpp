// One play frame of the busiest sample stage: every routine of the frame with
// the software drawing, headless, without pacing; and the same frame with the
// HUD at its fullest and a big star burst in flight.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "bench/busiest_stage.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/player.h"
#include "stage/stage_loader.h"

namespace {

// Runs play frames of the busiest stage, starting it over whenever a frame
// ends it; `beforeFrame` may set up each frame.
void RunBusiestStage(benchmark::State& state, void (*beforeFrame)(int frame)) {
    static bool started = StartGameData();
    if (!started) {
        state.SkipWithError("no sample data in the run folder");
        return;
    }
    static int stage = BusiestStage();
    currentStage[DIFFICULTY_NORMAL] = static_cast<int8_t>(stage);
    StartStage(stage, false);  // as the stage loop starts it: no boss left from the last stage loaded
    stageRunning = 1;          // past the intro banner: everything moves
    int frame = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame(frame++);
        if (RunPlayFrame() != PLAY_CONTINUE) {
            StartStage(stage, false);
            stageRunning = 1;
        }
    }
    state.SetLabel("stage " + std::to_string(stage));
}

void PlayFrame(benchmark::State& state) { RunBusiestStage(state, nullptr); }
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A 40-star burst on the screen beside the player, out of his reach, as a
// star block throws it.
void BurstStarsBesidePlayer() {
    flyingStarCount = 0;
    float velX = -14.0f;
    for (int i = 0; i < 40; i++) {
        flyingStarX[i] = playerX + 160.0f;
        flyingStarY[i] = playerY - 120.0f;
        flyingStarVelX[i] = velX;
        flyingStarVelY[i] = -5.0f;
        flyingStarLife[i] = 720;
        flyingStarActive[i] = 1;
        flyingStarCount++;
        velX += 0.717948f;
    }
}

// Twenty hearts in two rows, a nearly full STAR gauge, the AIR gauge and the
// burst: everything the HUD and the pickups can draw in one frame.
void FillHudAndBurst(int frame) {
    if (frame % 120 == 0) BurstStarsBesidePlayer();
    lifePerDifficulty[difficulty] = 20;
    starsPerDifficulty[difficulty] = 99;
    airGauge = 200;
}

void PlayFrameWithHudAndPickups(benchmark::State& state) { RunBusiestStage(state, FillHudAndBurst); }
BENCHMARK(PlayFrameWithHudAndPickups)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
