// save.dat's parser on hostile files: whatever it accepts, a store of the
// result reads back the same, so a load can never turn into a file that a
// later load refuses or reads differently.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/play_state.h"
#include "shell/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ApplySaveBytes(data, size) != SAVE_BYTES_LOADED) return 0;
    uint8_t stored[SAVE_SIZE];
    BuildSaveBytes(stored);
    if (ApplySaveBytes(stored, SAVE_SIZE) != SAVE_BYTES_LOADED) std::abort();
    uint8_t again[SAVE_SIZE];
    BuildSaveBytes(again);
    if (std::memcmp(stored, again, SAVE_SIZE) != 0) std::abort();
    return 0;
}
