#include "support/game_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive_format.h"

extern char** environ;

namespace fs = std::filesystem;

std::string MakeTestFolder(const std::string& name) {
    // ctest runs every test case as its own process, in parallel: each gets a folder of its own.
    fs::path folder = fs::path(TEST_BINARY_DIR) / "test-runs" / (name + "-" + std::to_string(getpid()));
    // Process ids are reused, so a folder of the same name may be left from an earlier run; its
    // files must not leak into this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

void CopySampleData(const std::string& folder) {
    fs::copy_file(fs::path(TEST_RUN_DIR) / "data.bin", fs::path(folder) / "data.bin",
                  fs::copy_options::overwrite_existing);
}

// A file that cannot be opened leaves the text empty, so a missing file and an empty one look the
// same to the caller.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

platform::DecodedPng Shot(const GameRun& run, const std::string& name) {
    std::vector<uint8_t> bytes = ReadFileBytes(run.folder + "/" + name);
    platform::DecodedPng png;
    EXPECT_TRUE(platform::DecodePng(bytes.data(), bytes.size(), png)) << name;
    return png;
}

int BrightestChannel(const platform::DecodedPng& png) {
    int brightest = 0;
    for (uint32_t p : png.pixels) {
        brightest = std::max({brightest, static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                              static_cast<int>(p & 255)});
    }
    return brightest;
}

// Builds the environment and argument arrays, spawns the child with its folder and output set up
// by file actions, then waits. `arguments` must hold at least the program's path, which is used as
// given, without a search through PATH.
int RunProgram(const std::vector<std::string>& arguments, const ProgramOptions& options) {
    // The environment of this process, without the variables the run sets or
    // removes, then the ones it sets.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; entry++) {
        std::string line(*entry);
        // With no '=' find gives npos and substr keeps the whole text, so the edits
        // "PLATFORM_SCRIPT" and "PLATFORM_LOG=log.txt" both yield a plain name to compare.
        std::string name = line.substr(0, line.find('='));
        bool changed = false;
        for (const std::string& edit : options.environment) changed |= edit.substr(0, edit.find('=')) == name;
        if (!changed) environment.push_back(line);
    }
    // An edit without '=' has done its work above by keeping the inherited entry out; adding it
    // here would pass a malformed entry.
    for (const std::string& edit : options.environment) {
        if (edit.find('=') != std::string::npos) environment.push_back(edit);
    }
    std::vector<char*> envp, argv;
    // The arrays point into these strings, so neither `environment` nor `args` may change between
    // here and the spawn.
    for (std::string& line : environment) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    if (!options.outputFile.empty()) {
        // Opened after the change of folder: a relative name lands there.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Duplicating the descriptor rather than opening the file twice gives both streams one
        // file position, so they append after each other instead of overwriting.
        if (options.stdoutToo) posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    pid_t pid = 0;
    // posix_spawn returns the error number itself; errno is not the place to look.
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    if (options.timeoutSeconds > 0) {
        // A run that hangs is ended, as timeout(1) would, with code 124.
        for (int waited = 0;; waited += 10) {
            // WNOHANG gives 0 while the child still runs. The exit is checked before the time, so
            // a program that ends during the last pause keeps its own exit code.
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done == -1 && errno != EINTR) return -1;
            // Time is counted in pauses of 10 ms, not read from a clock: a limit of 2 seconds is
            // reached after 200 pauses.
            if (waited >= options.timeoutSeconds * 1000) {
                kill(pid, SIGKILL);
                // Collects the killed child, which would otherwise stay behind as a zombie.
                waitpid(pid, &status, 0);
                return 124;
            }
            usleep(10 * 1000);
        }
    } else {
        while (waitpid(pid, &status, 0) == -1) {
            if (errno != EINTR) return -1;
        }
    }
    // A child ended by a signal has no exit code and gives -1, the same as one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GameRun RunGameScript(const std::string& folder, const std::string& script) {
    fs::path dir(folder);
    { std::ofstream(dir / "script.txt") << script; }
    // A log from an earlier run in this folder would pass for this one's; stderr.txt needs no
    // removal because it is truncated on opening.
    fs::remove(dir / "log.txt");
    ProgramOptions options;
    options.workingFolder = folder;
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PLATFORM_SCRIPT=script.txt",
                           "PLATFORM_LOG=log.txt"};
    options.outputFile = "stderr.txt";
    GameRun run;
    run.folder = folder;
    run.exitCode = RunProgram({std::string(TEST_BINARY_DIR) + "/nurupeko"}, options);
    std::istringstream lines(ReadWholeFile((dir / "log.txt").string()));
    for (std::string line; std::getline(lines, line);) run.log.push_back(line);
    run.stderrText = ReadWholeFile((dir / "stderr.txt").string());
    return run;
}

GameRun RunGameUnscripted(const std::string& folder, const std::vector<std::string>& environment, int timeoutSeconds) {
    fs::path dir(folder);
    fs::remove(dir / "log.txt");
    ProgramOptions options;
    options.workingFolder = folder;
    options.environment = {"PLATFORM_SCRIPT", "PLATFORM_LOG=log.txt"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.outputFile = "stderr.txt";
    options.timeoutSeconds = timeoutSeconds;
    GameRun run;
    run.folder = folder;
    run.exitCode = RunProgram({std::string(TEST_BINARY_DIR) + "/nurupeko"}, options);
    std::istringstream lines(ReadWholeFile((dir / "log.txt").string()));
    for (std::string line; std::getline(lines, line);) run.log.push_back(line);
    run.stderrText = ReadWholeFile((dir / "stderr.txt").string());
    return run;
}

bool LogHas(const GameRun& run, const std::string& prefix) {
    for (const std::string& line : run.log) {
        // rfind with position 0 can match only at the start of the line, so the rest of the line
        // is not searched.
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::string ArchiveKey() { return ReadWholeFile(TEST_KEY_FILE); }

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
        else if (!parts.empty() && (parts[0] == "close" || parts[0] == "limit" || parts[0] == "shot"))
            first = 1, last = 2;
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

void WriteAlteredArchive(const std::string& folder, const std::vector<std::string>& drop,
                         const std::string& replaceName, const std::vector<uint8_t>& replacement) {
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
