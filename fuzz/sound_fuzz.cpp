// The sound loader on hostile files, MP3 and WAV, through the game's own
// LoadSoundMem with every budget in force: each input is loaded decoded whole
// and again streamed, and a voice of each is played a little, looping. What
// loads must keep to its budgets: decoded whole, at most 30 s; streamed, at
// most ten minutes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

int MemoryFile() {
    static int fd = memfd_create("sound_fuzz", MFD_CLOEXEC);
    return fd;
}

void LoadAndPlay(const std::wstring& path, bool streamed) {
    platform::test::SetStreamFromMs(streamed ? 0 : -1);
    const int handle = LoadSoundMem(path.c_str(), 2);
    if (handle == -1) return;
    const int ms = platform::test::SoundLengthMs(handle);
    const bool streams = platform::test::SoundStreams(handle);
    if (ms > (streams ? 10 * 60 * 1000 : 30 * 1000) + 100) std::abort();
    platform::test::SoundSamples(handle, true, 44100 / 4);
    PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE);
    InitSoundMem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemoryFile() >= 0 && platform::test::BeginHeadless("") && DxLib_Init() == 0;
    if (!started) return 0;
    const int fd = MemoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    // A plain path outside "data/": read as a file, as the game reads one.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::wstring widePath(path.begin(), path.end());
    LoadAndPlay(widePath, false);
    LoadAndPlay(widePath, true);
    return 0;
}
