// The stage loader on hostile map files, followed by a few play frames with
// random input. Header bytes 16 to 19, which the loader never reads, choose
// the stage, the difficulty and the input, so a sample map is a seed as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/stage_loop.h"
#include "stage/stage_loader.h"

// A refused map ends the game with its message box; here it ends the input.
[[noreturn]] void ShowFatalError(const wchar_t*) { throw std::runtime_error("fatal"); }

namespace {

constexpr int FRAMES = 8;

bool Start() {
    // No archive extension is set, so "data/map/..." is a plain file below
    // the working folder.
    char folder[] = "/tmp/map_fuzz_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return false;
    mkdir("data", 0700);
    mkdir("data/map", 0700);
    return platform::test::BeginHeadless("") && DxLib_Init() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = Start();
    if (!started || size < 20) return 0;
    const int stage = 1 + data[16] % 20;
    difficulty = static_cast<Difficulty>(data[17] % 3);
    char path[64];
    std::snprintf(path, sizeof path, "data/map/map%d%d%d.fmf", difficulty + 1, (stage - 1) / 5 + 1,
                  (stage - 1) % 5 + 1);
    FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // Walk, jump, fire and enter pipes, as bytes 18 and 19 say.
    const unsigned input = data[18] | data[19] << 8;
    std::string script;
    const char* keys[] = {"left", "right", "up", "down", "z", "x"};
    for (int k = 0; k < 6; ++k) {
        const int first = 1 + (input >> (2 * k) & 3) + (k & 1);
        if (input >> (12 + k % 4) & 1) script += std::string("key ") + keys[k] + " " + std::to_string(first) + " " +
                                                 std::to_string(first + FRAMES) + "\n";
    }
    platform::test::BeginHeadless(script);
    currentStage[difficulty] = static_cast<int8_t>(stage);
    try {
        StartStage(stage, false);
        stageRunning = 1;
        for (int frame = 0; frame < FRAMES && RunPlayFrame() == PLAY_CONTINUE; ++frame) {
        }
    } catch (const std::runtime_error&) {
    }
    std::remove(path);
    return 0;
}
