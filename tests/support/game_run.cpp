#include "support/game_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive_format.h"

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

const char* const TITLE_TO_STAGE_ONE = "key return 2\nkey return 4\nkey return 6\nkey return 8\n";

std::string ThroughTitle(const std::string& stageScript) {
    std::istringstream lines(stageScript);
    std::string result = TITLE_TO_STAGE_ONE;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        // Which words are frame numbers: key/pad NAME F [G], close F, shot F PATH, limit F.
        size_t first = 0, last = 0;
        if (!parts.empty() && (parts[0] == "key" || parts[0] == "pad")) first = 2, last = parts.size();
        else if (!parts.empty() && (parts[0] == "close" || parts[0] == "limit" || parts[0] == "shot")) first = 1, last = 2;
        std::string shifted;
        for (size_t i = 0; i < parts.size(); i++) {
            std::string word = parts[i];
            if (i >= first && i < last && first > 0) word = std::to_string(std::stoi(word) + TITLE_FRAMES);
            shifted += (i == 0 ? "" : " ") + word;
        }
        result += (parts.empty() ? line : shifted) + "\n";
    }
    return result;
}

void WriteAlteredArchive(const std::string& folder, const std::vector<std::string>& drop, const std::string& replaceName,
                         const std::vector<uint8_t>& replacement) {
    archive::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(std::string(TEST_RUN_DIR) + "/data.bin", ArchiveKey(), &error)) << error;
    std::vector<archive::Entry> entries;
    for (const std::string& name : reader.Names()) {
        if (std::find(drop.begin(), drop.end(), name) != drop.end()) continue;
        archive::Entry entry{name, {}};
        if (name == replaceName) entry.data = replacement;
        else ASSERT_TRUE(reader.Read(name, entry.data));
        entries.push_back(std::move(entry));
    }
    ASSERT_TRUE(archive::Write(folder + "/data.bin", entries, ArchiveKey(), &error)) << error;
}
