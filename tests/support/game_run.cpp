#include "support/game_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string MakeTestFolder(const std::string& name) {
    // ctest runs every test case as its own process, in parallel: each gets a folder of its own.
    fs::path folder = fs::path(TEST_BINARY_DIR) / "test-runs" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

void CopySampleData(const std::string& folder) {
    fs::copy_file(fs::path(TEST_RUN_DIR) / "data.bin", fs::path(folder) / "data.bin",
                  fs::copy_options::overwrite_existing);
}

static std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

GameRun RunGameScript(const std::string& folder, const std::string& script) {
    fs::path dir(folder);
    { std::ofstream(dir / "script.txt") << script; }
    fs::remove(dir / "log.txt");
    std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_SCRIPT=script.txt PLATFORM_LOG=log.txt '" +
                          std::string(TEST_BINARY_DIR) + "/nurupeko' 2> stderr.txt";
    int status = std::system(command.c_str());
    GameRun run;
    run.folder = folder;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(ReadWhole(dir / "log.txt"));
    for (std::string line; std::getline(lines, line);) run.log.push_back(line);
    run.stderrText = ReadWhole(dir / "stderr.txt");
    return run;
}

GameRun RunGameUnscripted(const std::string& folder, const std::string& environment, int timeoutSeconds) {
    fs::path dir(folder);
    fs::remove(dir / "log.txt");
    std::string command = "cd '" + folder + "' && env -u PLATFORM_SCRIPT " + environment +
                          " PLATFORM_LOG=log.txt timeout " + std::to_string(timeoutSeconds) + " '" + std::string(TEST_BINARY_DIR) +
                          "/nurupeko' 2> stderr.txt";
    int status = std::system(command.c_str());
    GameRun run;
    run.folder = folder;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(ReadWhole(dir / "log.txt"));
    for (std::string line; std::getline(lines, line);) run.log.push_back(line);
    run.stderrText = ReadWhole(dir / "stderr.txt");
    return run;
}

bool LogHas(const GameRun& run, const std::string& prefix) {
    for (const std::string& line : run.log) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::string ArchiveKey() { return ReadWhole(TEST_KEY_FILE); }
