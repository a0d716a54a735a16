// The stage loader on hostile map files, followed by a few play frames with
// random input. Header bytes 16 to 19, which the loader never reads, choose
// the stage, the difficulty and the input, so a sample map is a seed as it is.
// The map reaches the loader through a data archive in memory: nothing is
// written to a folder and the working folder stays where it was, so corpus
// paths may be relative.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/play_state.h"
#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/stage_loop.h"
#include "stage/stage_loader.h"

// A refused map ends the game with its message box; here it ends the input.
[[noreturn]] void ShowFatalError(const wchar_t*) { throw std::runtime_error("fatal"); }

namespace {

constexpr int FRAMES = 8;
const std::string KEY = FUZZ_ARCHIVE_KEY;

int MemoryFile() {
    static int fd = memfd_create("map_fuzz", MFD_CLOEXEC);
    return fd;
}

bool Start() {
    if (MemoryFile() < 0 || !platform::test::BeginHeadless("") || DxLib_Init() != 0) return false;
    // As the game's own start does: a frame's clear waits for its first draw.
    platform::DeferClears(true);
    SetDXArchiveExtension(L"bin");
    std::wstring key(KEY.begin(), KEY.end());
    SetDXArchiveKeyString(key.c_str());
    return true;
}

// The archive holds the one map under `name`.
bool PutMap(const std::string& name, const uint8_t* data, size_t size) {
    const int fd = MemoryFile();
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    FILE* file = fdopen(dup(fd), "wb");
    if (!file) return false;
    std::string error;
    bool ok = archive::WriteTo(file, {{name, std::vector<uint8_t>(data, data + size)}}, KEY, &error);
    ok = std::fclose(file) == 0 && ok;
    // Opened afresh for every input, whatever the file's size and time say.
    platform::test::SetArchivePath("/proc/self/fd/" + std::to_string(fd));
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = Start();
    if (!started || size < 20 || size > archive::MAX_ENTRY_SIZE) return 0;
    const int stage = 1 + data[16] % 20;
    difficulty = static_cast<Difficulty>(data[17] % 3);
    char name[64];
    std::snprintf(name, sizeof name, "map/map%d%d%d.fmf", difficulty + 1, (stage - 1) / 5 + 1, (stage - 1) % 5 + 1);
    if (!PutMap(name, data, size)) return 0;

    // Walk, jump, fire and enter pipes, as bytes 18 and 19 say.
    const unsigned input = data[18] | data[19] << 8;
    std::string script;
    const char* keys[] = {"left", "right", "up", "down", "z", "x"};
    for (int k = 0; k < 6; ++k) {
        const int first = 1 + (input >> (2 * k) & 3) + (k & 1);
        if (input >> (12 + k % 4) & 1)
            script += std::string("key ") + keys[k] + " " + std::to_string(first) + " " +
                      std::to_string(first + FRAMES) + "\n";
    }
    platform::test::BeginHeadless(script);
    currentStage[difficulty] = static_cast<int8_t>(stage);
    try {
        StartStage(stage, false);
        stageRunning = 1;
        for (int frame = 0; frame < FRAMES && RunPlayFrame() == PLAY_CONTINUE; ++frame) {}
    } catch (const std::runtime_error&) {}
    return 0;
}
