// The soak: every sample map on every difficulty (and the demo map) played
// with random input, round after round, headless and unpaced, for a given
// number of frames, while the process watches its own memory. It ends with
// the peak, the resident memory after the first round and at the end, and
// whether memory stayed flat; exit code 1 when it grew.
//
//   soak [FRAMES [FRAMES_PER_MAP [SEED]]]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "tools/random_input.h"

namespace {

// Resident and peak memory of this process in kB.
struct Memory {
    long residentKb = -1, peakKb = -1;
};

Memory ReadMemory() {
    Memory m;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status)) {
        std::sscanf(line, "VmRSS: %ld kB", &m.residentKb);
        std::sscanf(line, "VmHWM: %ld kB", &m.peakKb);
    }
    if (status) std::fclose(status);
    return m;
}

// Loads the stage and plays it for `frames` frames; a stage that ends (a
// clear, the title, a game over refused) is started again.
void PlayMap(int stage, int frames, const std::string& input) {
    platform::test::BeginHeadless(input);
    lifePerDifficulty[difficulty] = DEFAULT_LIFE;
    for (int played = 0; played < frames;) {
        if (stage != DEMO_STAGE) currentStage[difficulty] = static_cast<int8_t>(stage);
        StartStage(stage, false);
        while (played < frames) {
            ++played;
            if (RunPlayFrame() != PLAY_CONTINUE) break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long long totalFrames = argc > 1 ? std::atoll(argv[1]) : 100000;
    const int framesPerMap = argc > 2 ? std::atoi(argv[2]) : 600;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoll(argv[3])) : 17;
    if (totalFrames <= 0 || framesPerMap <= 0) {
        std::fprintf(stderr, "usage: soak [FRAMES [FRAMES_PER_MAP [SEED]]]\n");
        return 2;
    }
    // A folder of its own, so the save file the game keeps is not the player's.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nurupeko-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    platform::test::SetArchivePath(std::string(SOAK_RUN_DIR) + "/data.bin");
    if (!platform::test::BeginHeadless("") || DxLib_Init() == -1) {
        std::fprintf(stderr, "soak: the platform does not start\n");
        return 2;
    }
    CreateFonts();
    OpenDataArchive();
    LoadTextures();
    LoadSounds();
    while (GetASyncLoadNum() > 0) ScreenFlip();
    for (int handle : textureHandles)
        if (handle != 0 && CheckHandleASyncLoad(handle) == -1) {
            std::fprintf(stderr, "soak: the sample data in %s does not load\n", SOAK_RUN_DIR);
            return 2;
        }
    AccessSaveFile(SAVE_LOAD);

    std::mt19937 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long long played = 0;
    int rounds = 0;
    Memory afterFirst, highest;
    while (played < totalFrames) {
        for (int d = 0; d < DIFFICULTY_COUNT && played < totalFrames; ++d) {
            difficulty = static_cast<Difficulty>(d);
            for (int stage = d == 0 ? DEMO_STAGE : 1; stage <= STAGE_COUNT && played < totalFrames; ++stage) {
                if (stage == 0) continue;
                const int frames = static_cast<int>(std::min<long long>(framesPerMap, totalFrames - played));
                PlayMap(stage, frames, RandomInput(random, frames));
                played += frames;
            }
        }
        ++rounds;
        Memory now = ReadMemory();
        if (rounds == 1) afterFirst = now;
        else if (now.residentKb > highest.residentKb) highest = now;
        std::fprintf(stderr, "round %d: %lld frames, resident %ld kB, peak %ld kB\n", rounds, played, now.residentKb,
                     now.peakKb);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Memory end = ReadMemory();
    // Allocator noise stays well inside this; a leak of a few bytes a frame
    // over a million frames does not.
    const long slackKb = 8 * 1024;
    const bool flat = rounds < 2 || highest.residentKb <= afterFirst.residentKb + slackKb;
    std::printf("soak: %lld frames in %d rounds of %d maps x %d frames, %.0f s (%.0f frames/s)\n", played, rounds,
                DIFFICULTY_COUNT * STAGE_COUNT + 1, framesPerMap, seconds, played / seconds);
    std::printf(
        "soak: peak %ld kB; resident %ld kB after the first round, at most %ld kB after it, %ld kB at the end\n",
        end.peakKb, afterFirst.residentKb, rounds < 2 ? afterFirst.residentKb : highest.residentKb, end.residentKb);
    std::printf("soak: memory %s\n", flat ? "stayed flat" : "GREW");
    DxLib_End();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
    return flat ? 0 : 1;
}
