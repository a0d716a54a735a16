#include "shell/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/fatal.h"
#include "platform/platform.h"

SaveStepProbe saveStepProbe = nullptr;

static const char SAVE_SIGNATURE[8] = {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0'};
static const char SAVE_PATH[] = "save.dat";
constexpr int LAST_STAGE_REACHED = 21;  // after the staff roll

[[noreturn]] static void FailSaveFile() { ShowFatalError(L"セーブデータの読み書きに失敗しました。"); }

void BuildSaveBytes(uint8_t out[SAVE_SIZE]) {
    std::memcpy(out, SAVE_SIGNATURE, 8);
    out[8] = SAVE_VERSION & 0xFF;
    out[9] = SAVE_VERSION >> 8;
    for (int d = 0; d < 3; d++) {
        out[10 + d] = reachedStage[d];
        out[13 + d] = static_cast<uint8_t>(lifePerDifficulty[d]);
        out[16 + d] = starsPerDifficulty[d];
    }
    out[19] = bgmEnabled;
    out[20] = seEnabled;
    out[21] = fpsShown;
    out[22] = 0;
}

SaveBytesVerdict ApplySaveBytes(const uint8_t* bytes, size_t size) {
    // An empty file is what a store cut off between its open and its first
    // write used to leave: nothing is lost by starting afresh.
    if (size == 0) return SAVE_BYTES_MISSING;
    if (size < SAVE_SIZE) return SAVE_BYTES_DAMAGED;
    if (std::memcmp(bytes, SAVE_SIGNATURE, 8) != 0) return SAVE_BYTES_DAMAGED;
    uint16_t version = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
    if (static_cast<uint16_t>(version - SAVE_MIN_VERSION) > SAVE_VERSION - SAVE_MIN_VERSION) {
        return SAVE_BYTES_DAMAGED;
    }
    // Stage 0 or beyond 21 has no name on the stage select and no map.
    for (int d = 0; d < 3; d++) {
        if (bytes[10 + d] < 1 || bytes[10 + d] > LAST_STAGE_REACHED) return SAVE_BYTES_DAMAGED;
    }
    for (int d = 0; d < 3; d++) {
        reachedStage[d] = bytes[10 + d];
        // The life stays as stored: the HUD brings it back into its range.
        lifePerDifficulty[d] = static_cast<int8_t>(bytes[13 + d]);
        starsPerDifficulty[d] = bytes[16 + d];
    }
    // The menu flips an option with an exclusive or: a stray 2 could never be
    // switched back on.
    bgmEnabled = bytes[19] != 0 ? 1 : 0;
    seEnabled = bytes[20] != 0 ? 1 : 0;
    fpsShown = bytes[21] != 0 ? 1 : 0;
    return SAVE_BYTES_LOADED;
}

static bool StepAllowed(int step) { return saveStepProbe == nullptr || saveStepProbe(step); }

// Writes the bytes to a new file beside save.dat (beside the file it links
// to, when it is a link) and renames that over it, so a crash, a kill or a
// full disk leaves either the old file or the new one, never a short one. On
// a failure before the rename the new file is removed and save.dat is as it
// was.
static bool StoreSaveBytes(const uint8_t bytes[SAVE_SIZE]) {
    // One write per field, in the order of the record.
    static const int FIELD_SIZES[] = {8, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int step = 1;
    FileReplacement replacement;
    if (!StepAllowed(step++) || BeginFileReplacement(SAVE_PATH, &replacement) != 0) return false;
    FILE* file = replacement.file;
    bool written = true;
    size_t offset = 0;
    for (int size : FIELD_SIZES) {
        if (!StepAllowed(step++) || std::fwrite(bytes + offset, 1, size, file) != static_cast<size_t>(size)) {
            written = false;
            break;
        }
        offset += size;
    }
    if (written) written = StepAllowed(step++) && std::fflush(file) == 0;
    if (written) written = StepAllowed(step++) && SyncFileToDisk(file) == 0;
    // The close can be the first to report a full disk: its result counts too.
    bool closed = std::fclose(file) == 0;
    replacement.file = nullptr;
    if (written) written = StepAllowed(step++) && closed;
    if (written) written = StepAllowed(step++) && RenameFileReplacement(&replacement) == 0;
    // Without this the new name may not outlast a crash.
    if (written) written = StepAllowed(step++) && SyncFileReplacementFolder(&replacement) == 0;
    AbandonFileReplacement(&replacement);
    return written;
}

// Reads up to one record of save.dat. False when the file is there but cannot
// be opened or read; missing is true when it does not exist.
static bool ReadSaveFile(uint8_t bytes[SAVE_SIZE], size_t& size, bool& missing) {
    FILE* file = nullptr;
    errno_t opened = fopen_s(&file, SAVE_PATH, "rb");
    missing = false;
    size = 0;
    if (opened != 0 || file == nullptr) {
        // Only a file that is not there gets the defaults: one that merely
        // cannot be opened (permissions, no handles left) keeps its progress.
        missing = opened == ENOENT;
        return missing;
    }
    size = std::fread(bytes, 1, SAVE_SIZE, file);
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    return !readFailed;
}

static void LoadSaveFile() {
    // Creating the defaults is tried once: a file that still cannot be loaded
    // afterwards is an error, not a reason to try for ever.
    for (int attempt = 0; attempt < 2; attempt++) {
        uint8_t bytes[SAVE_SIZE];
        size_t size = 0;
        bool missing = false;
        if (!ReadSaveFile(bytes, size, missing)) FailSaveFile();
        SaveBytesVerdict verdict = missing ? SAVE_BYTES_MISSING : ApplySaveBytes(bytes, size);
        if (verdict == SAVE_BYTES_LOADED) return;
        if (verdict == SAVE_BYTES_DAMAGED || attempt == 1) FailSaveFile();
        uint8_t defaults[SAVE_SIZE];
        std::memcpy(defaults, SAVE_SIGNATURE, 8);
        const uint8_t rest[] = {SAVE_VERSION & 0xFF,
                                SAVE_VERSION >> 8,
                                1,
                                1,
                                1,
                                DEFAULT_LIFE,
                                DEFAULT_LIFE,
                                DEFAULT_LIFE,
                                0,
                                0,
                                0,
                                1,
                                1,
                                0,
                                0};
        std::memcpy(defaults + 8, rest, sizeof rest);
        if (!StoreSaveBytes(defaults)) FailSaveFile();
    }
}

void AccessSaveFile(int mode) {
    if (mode == SAVE_LOAD) {
        LoadSaveFile();
    } else if (mode == SAVE_STORE) {
        uint8_t bytes[SAVE_SIZE];
        BuildSaveBytes(bytes);
        if (!StoreSaveBytes(bytes)) FailSaveFile();
    }
}
