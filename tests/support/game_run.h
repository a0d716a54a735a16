// Runs the real game binary in the headless scripted mode, in a folder of its
// own, and reports what it did: exit code, log lines, screenshots.
#pragma once

#include <string>
#include <vector>

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> log;
    std::string stderrText;
    std::string folder;  // the working folder the game ran in
};

// A fresh empty folder below the test build folder.
std::string MakeTestFolder(const std::string& name);
// Copies the built data.bin into folder.
void CopySampleData(const std::string& folder);
// Writes the script into folder and runs the game there.
GameRun RunGameScript(const std::string& folder, const std::string& script);
// Runs the game in folder without a script, its environment changed by
// `environment` (words for env(1): the -u VAR first, then
// VAR=value), and ends it after
// timeoutSeconds (exit code 124) should it not end by itself.
GameRun RunGameUnscripted(const std::string& folder, const std::string& environment, int timeoutSeconds);
// True when some log line starts with prefix.
bool LogHas(const GameRun& run, const std::string& prefix);
// The key the build packs data.bin with.
std::string ArchiveKey();
