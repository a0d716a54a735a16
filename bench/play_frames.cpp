// Plays frames of one stage's busiest screen (or its boss fight, with
// --boss), as the frame benchmarks set them up, for a profiler: under
// callgrind, collect only PlayMeasuredFrames to count one frame's work.
//
//   build-bench/bench/play_frames STAGE FRAMES [--boss]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/busiest_stage.h"

__attribute__((noinline)) void PlayMeasuredFrames(int frames, bool boss) {
    for (int f = 0; f < frames; f++) {
        if (boss) KeepMoleHammersFlying();
        RunPlayFrame();
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: play_frames STAGE FRAMES [--boss]\n");
        return 2;
    }
    const int stage = std::atoi(argv[1]), frames = std::atoi(argv[2]);
    const bool boss = argc > 3 && std::strcmp(argv[3], "--boss") == 0;
    if (!StartGameData()) {
        std::fprintf(stderr, "play_frames: no sample data in the run folder\n");
        return 2;
    }
    bgmEnabled = seEnabled = 0;
    if (boss) WakeTheBoss(stage);
    else EnterBusiestScreen(stage);
    PlayMeasuredFrames(frames, boss);
    std::printf("played %d frames of stage %d\n", frames, stage);
    return 0;
}
