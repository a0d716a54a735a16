// Replays inputs through a fuzz harness outside libFuzzer, as the test suite
// does: every file named TARGET-* in the folders given (the fuzzers leave
// their finds as build-fuzz/crashes/TARGET-crash-..., -leak-, -timeout-,
// -oom-, -slow-unit-; fuzz/fixtures keeps those that became tests). Each
// input runs in a child process of its own, so one that crashes does not
// hide the next, and fails when the child does not end normally or grows
// past the 2 GB a fuzzing run may take.
//
//   replay_TARGET TARGET FOLDER...
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr long MAX_RSS_KB = 2048L * 1024;

std::vector<std::string> Inputs(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return paths;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0) paths.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
    }
    return bytes;
}

// Empty when the input replays cleanly, else what went wrong.
std::string Replay(const std::string& path) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return "cannot fork";
    if (child == 0) {
        std::vector<uint8_t> bytes = ReadAll(path);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        // exit, not _exit: the leak check runs at exit.
        std::exit(0);
    }
    int status = 0;
    rusage usage = {};
    while (wait4(child, &status, 0, &usage) < 0) {}
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (usage.ru_maxrss > MAX_RSS_KB) return "peak memory " + std::to_string(usage.ru_maxrss) + " kB";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER...\n", argv[0]);
        return 2;
    }
    const std::string prefix = std::string(argv[1]) + "-";
    int replayed = 0, failed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const std::string& path : Inputs(argv[i], prefix)) {
            ++replayed;
            std::string problem = Replay(path);
            if (problem.empty()) continue;
            ++failed;
            std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        }
    }
    std::printf("%s: %d inputs replayed, %d failed\n", argv[1], replayed, failed);
    return failed == 0 ? 0 : 1;
}
