// Runs the real game binary in the headless scripted mode, in a folder of its
// own, and reports what it did: exit code, log lines, screenshots. Also runs
// the build's tools the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_decode.h"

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
// `environment` ("NAME" removes a variable, "NAME=value" sets one), and
// ends it after timeoutSeconds (exit code 124) should it not end by itself.
GameRun RunGameUnscripted(const std::string& folder, const std::vector<std::string>& environment, int timeoutSeconds);
// True when some log line starts with prefix.
bool LogHas(const GameRun& run, const std::string& prefix);
// The key the build packs data.bin with.
std::string ArchiveKey();
// A first run reaches stage 1 through the title: the menus take Return in the
// title's fade-in (frames 2, 4, 6 and 8: "ゲームスタート", "やさしい",
// "つづきから", stage 1), the title fades out, and stage 1's fade-in begins
// TITLE_FRAMES frames later than it would without the title.
constexpr int TITLE_FRAMES = 104;
extern const char* const TITLE_TO_STAGE_ONE;
// The script with the title keys first and every frame number of its lines
// (key, pad, close, shot, limit) moved on by TITLE_FRAMES, so a script written
// for frames of stage 1 runs unchanged after the title.
std::string ThroughTitle(const std::string& stageScript);
// A copy of the sample archive in folder with the entries named in drop left
// out and replaceName (when not empty) holding replacement.
void WriteAlteredArchive(const std::string& folder, const std::vector<std::string>& drop,
                         const std::string& replaceName = "", const std::vector<uint8_t>& replacement = {});
// The whole file, or nothing when it cannot be read.
std::string ReadWholeFile(const std::string& path);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The picture a `shot` line of the run wrote into its folder; a failed
// expectation when it is not a PNG.
platform::DecodedPng Shot(const GameRun& run, const std::string& name);
// The brightest colour channel of any pixel: 0 for a black picture.
int BrightestChannel(const platform::DecodedPng& png);

struct ProgramOptions {
    std::string workingFolder;             // empty: this process's folder
    std::vector<std::string> environment;  // on top of this process's: "NAME=value" sets, "NAME" removes
    std::string outputFile;                // where stderr goes (empty: inherited)
    bool stdoutToo = false;                // stdout goes there as well
    int timeoutSeconds = 0;                // above 0: killed after that long, result 124
};
// Starts the program with exactly these arguments (the first is its path), no
// shell between, and waits for it: its exit code, or -1 when it could not
// start or did not exit normally.
int RunProgram(const std::vector<std::string>& arguments, const ProgramOptions& options = {});
