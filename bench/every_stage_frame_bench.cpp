// One play frame of every sample stage on normal and of the demo, each where
// the most actors share the screen, beside the full-screen alpha-blend floor:
// the worst of them is the frame budget the game has to keep.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/busiest_stage.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/sea_urchin.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

namespace {

// Times play frames from the situation `enter` sets up, entering it again
// (untimed) whenever the stage ends or its clear begins; `beforeFrame` keeps
// the situation up between frames.
void MeasurePlayFrames(benchmark::State& state, int stage, void (*enter)(int stage), void (*beforeFrame)() = nullptr) {
    bgmEnabled = seEnabled = 0;
    enter(stage);
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        if (RunPlayFrame() != PLAY_CONTINUE || clearState != CLEAR_NONE) {
            state.PauseTiming();
            enter(stage);
            state.ResumeTiming();
        }
    }
}

void StageFrame(benchmark::State& state) {
    static bool started = StartGameData();
    if (!started) {
        state.SkipWithError("no sample data in the run folder");
        return;
    }
    int stage = static_cast<int>(state.range(0));
    MeasurePlayFrames(state, stage, EnterBusiestScreen);
    state.SetLabel(stage == DEMO_STAGE
                       ? "demo"
                       : "stage " + std::to_string((stage - 1) / 5 + 1) + "-" + std::to_string((stage - 1) % 5 + 1));
}
BENCHMARK(StageFrame)->DenseRange(1, STAGE_COUNT)->Arg(DEMO_STAGE)->Unit(benchmark::kMicrosecond);

void BossFightFrame(benchmark::State& state) {
    static bool started = StartGameData();
    if (!started) {
        state.SkipWithError("no sample data in the run folder");
        return;
    }
    int stage = static_cast<int>(state.range(0));
    MeasurePlayFrames(state, stage, WakeTheBoss, KeepMoleHammersFlying);
    const char* names[] = {"mole", "sea urchin", "boar", "witch"};
    const int states[] = {boss1State, boss2State, boss3State, boss4State};
    int inFlight = 0;
    for (int k = 0; k < BOSS1_HAMMERS; k++) inFlight += boss1Active == 1 && boss1ShotActive[k] == 1;
    for (int k = 0; k < BOSS4_BALLS; k++) inFlight += boss4Active == 1 && boss4ShotActive[k] == 1;
    state.SetLabel(std::string(names[stage / 5 - 1]) + ", state " + std::to_string(states[stage / 5 - 1]) + ", " +
                   std::to_string(inFlight) + " in flight");
}
BENCHMARK(BossFightFrame)->Arg(5)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond);

// Every pixel of the screen blended once: what a frame can never beat.
void FloorAlphaBlend(benchmark::State& state) {
    static bool started = StartGameData();
    if (!started) {
        state.SkipWithError("no sample data in the run folder");
        return;
    }
    for (auto _ : state) {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
        DrawFillBox(0, 0, 640, 480, GetColor(40, 80, 120));
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FloorAlphaBlend)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
