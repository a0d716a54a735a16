// save.dat on hostile files, through the game's own reading and writing of
// the real file: whatever a load refuses is left exactly as it was, and
// whatever it accepts stores a file that reads back the same values, with
// nothing else left beside it. The file lives in a folder of the harness's
// own, entered only for each load and store, and removed when the run ends.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "shell/save_file.h"

// A refused save.dat ends the game with its message box; here it ends the load.
[[noreturn]] void ShowFatalError(const wchar_t*) { throw std::runtime_error("fatal"); }

namespace {

std::string folder;
bool folderMade = false;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

void Empty() {
    for (const std::string& name : Names()) unlink((folder + "/" + name).c_str());
}

void RemoveFolder() {
    if (!folderMade) return;
    Empty();
    rmdir(folder.c_str());
    folderMade = false;
}

std::vector<uint8_t> ReadSave() {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen((folder + "/save.dat").c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
    }
    return bytes;
}

// Runs one load or store inside the folder; false when it ended in the save error.
bool Access(int mode) {
    const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back < 0 || chdir(folder.c_str()) != 0) std::abort();
    bool ok = true;
    try {
        AccessSaveFile(mode);
    } catch (const std::runtime_error&) {
        ok = false;
    }
    if (fchdir(back) != 0) std::abort();
    close(back);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!folderMade) {
        const char* temporary = std::getenv("TMPDIR");
        std::string name = std::string(temporary && *temporary ? temporary : "/tmp") + "/save_fuzz_XXXXXX";
        if (!mkdtemp(name.data())) return 0;
        folder = name;
        folderMade = true;
        std::atexit(RemoveFolder);
    }
    Empty();
    const std::string path = folder + "/save.dat";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    if (!Access(SAVE_LOAD)) {
        if (ReadSave() != std::vector<uint8_t>(data, data + size) || Names().size() != 1) std::abort();
        return 0;
    }
    uint8_t loaded[SAVE_SIZE];
    BuildSaveBytes(loaded);
    if (!Access(SAVE_STORE) || ReadSave() != std::vector<uint8_t>(loaded, loaded + SAVE_SIZE)) std::abort();
    if (!Access(SAVE_LOAD)) std::abort();
    uint8_t again[SAVE_SIZE];
    BuildSaveBytes(again);
    if (std::memcmp(loaded, again, SAVE_SIZE) != 0 || Names().size() != 1) std::abort();
    return 0;
}
