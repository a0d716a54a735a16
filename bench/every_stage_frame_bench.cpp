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

// The screen-wide column window (20 columns) holding the most enemies,
// stars, hearts and star blocks: its first column.
int BusiestColumn() {
    std::vector<int> perColumn(mapWidth + 1, 0);
    auto add = [&](int x) {
        int column = x / TILE_SIZE;
        if (column >= 0 && column < mapWidth) perColumn[column]++;
    };
    for (int i = 0; i < enemy1Count; i++) add(enemy1X[i]);
    for (int i = 0; i < enemy2Count; i++) add(enemy2X[i]);
    for (int i = 0; i < enemy3Count; i++) add(enemy3X[i]);
    for (int i = 0; i < enemy4Count; i++) add(enemy4X[i]);
    for (int i = 0; i < enemy5Count; i++) add(enemy5X[i]);
    for (int i = 0; i < enemy6Count; i++) add(static_cast<int>(enemy6X[i]));
    for (int i = 0; i < enemy7Count; i++) add(static_cast<int>(enemy7X[i]));
    for (int i = 0; i < enemy8Count; i++) add(static_cast<int>(enemy8X[i]));
    for (int i = 0; i < placedStarCount; i++) add(placedStarX[i]);
    for (int i = 0; i < heartCount; i++) add(heartX[i]);
    for (int i = 0; i < starBlockCount; i++) add(starBlockX[i]);
    int best = 0, bestCount = -1;
    for (int first = 0; first + 20 <= mapWidth || first == 0; first++) {
        int count = 0;
        for (int c = first; c < first + 20 && c < mapWidth; c++) count += perColumn[c];
        if (count > bestCount) {
            best = first;
            bestCount = count;
        }
        if (first + 20 >= mapWidth) break;
    }
    return best;
}

// The stage loaded and played up to its busiest screen: the player is put in
// the middle of it and the camera given a second to settle there.
void EnterBusiestScreen(int stage) {
    difficulty = DIFFICULTY_NORMAL;
    boss1Active = boss2Active = boss3Active = boss4Active = 0;
    stageHasBoss = 0;
    LoadStage(stage);
    ResetPlayState(stage == DEMO_STAGE);
    stageRunning = 1;  // past the intro banner: everything moves
    playerX = static_cast<float>((BusiestColumn() + 10) * TILE_SIZE);
    playerInvincible = 1;
    playerInvincibleTimer = 1 << 30;  // nothing ends the measured stretch early
    lifePerDifficulty[difficulty] = 100;
    for (int f = 0; f < 60; f++) RunPlayFrame();
}

// Times play frames from the situation `enter` sets up, entering it again
// (untimed) whenever the stage ends or its clear begins; `beforeFrame` keeps
// the situation up between frames.
void MeasurePlayFrames(benchmark::State& state, int stage, void (*enter)(int stage),
                       void (*beforeFrame)() = nullptr) {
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
    state.SetLabel(stage == DEMO_STAGE ? "demo" : "stage " + std::to_string((stage - 1) / 5 + 1) + "-" +
                                                     std::to_string((stage - 1) % 5 + 1));
}
BENCHMARK(StageFrame)->DenseRange(1, STAGE_COUNT)->Arg(DEMO_STAGE)->Unit(benchmark::kMicrosecond);

// A fight frame of each boss's arena with as much in the air as the fight
// can hold: the mole's hammers, the urchin's spines flying, the witch's 20 balls.
void WakeTheBoss(int stage) {
    EnterBusiestScreen(stage);
    float x = 0, y = 0;
    if (boss1Active == 1) x = static_cast<float>(boss1X), y = static_cast<float>(boss1Y);
    if (boss2Active == 1) x = boss2X, y = boss2Y;
    if (boss3Active == 1) x = boss3X, y = boss3Y;
    if (boss4Active == 1) x = boss4X, y = boss4Y;
    playerX = x + 48;
    playerY = y;
    for (int f = 0; f < 120; f++) RunPlayFrame();
    playerX = x - 160;  // the witch casts once the player keeps away
    for (int f = 0; f < 120; f++) RunPlayFrame();
    for (int k = 0; k < BOSS1_HAMMERS && boss1Active == 1; k++) {
        boss1ShotActive[k] = 1;
        boss1ShotX[k] = 100.0f + 15 * k;
        boss1ShotY[k] = 100.0f - scrollY;
        boss1ShotVelX[k] = boss1ShotVelY[k] = 0.0f;
    }
    if (boss2Active == 1) {
        boss2State = URCHIN_VOLLEY;  // the volley, spines flying
        boss2Timer = 1 << 20;
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = boss2X + 48;
            boss2SpineY[k] = boss2Y + 48;
            boss2SpineVelX[k] = boss2SpineVelY[k] = 0.0f;
        }
    }
    for (int k = 0; k < BOSS4_BALLS && boss4Active == 1; k++) {
        boss4ShotActive[k] = 1;
        boss4ShotX[k] = 40.0f + 28 * k - scrollX;
        boss4ShotY[k] = 240.0f - scrollY;
        boss4ShotVelX[k] = boss4ShotVelY[k] = 0.0f;
    }
}

// Hammers fall out of the mole's arena within a second; every slot freed is
// thrown again across the screen, so all thirty fly through the measured frames.
void KeepMoleHammersFlying() {
    if (boss1Active != 1) return;
    for (int k = 0; k < BOSS1_HAMMERS; k++) {
        if (boss1ShotActive[k] == 1) continue;
        boss1ShotActive[k] = 1;
        boss1ShotX[k] = 100.0f + 15 * k;
        boss1ShotY[k] = 300.0f - scrollY;
        boss1ShotVelX[k] = k % 2 == 0 ? 1.5f : -1.5f;
        boss1ShotVelY[k] = -6.0f - 0.1f * k;
    }
}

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
