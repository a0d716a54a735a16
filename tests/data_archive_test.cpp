// The built data.bin: exactly the files the game reads, each readable, and
// the same bytes from every run of the generator.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "archive_format.h"
#include "stage/assets.h"
#include "stage/stage_table.h"
#include "support/game_run.h"

namespace {

// The game's path below "data/", as the archive names its entries.
std::string EntryName(const wchar_t* gamePath) {
    std::wstring wide(gamePath);
    // Cuts the five characters of "data/", so "data/map/map111.fmf" becomes "map/map111.fmf". Each
    // wide character is narrowed by itself, which holds only for plain ASCII paths.
    return std::string(wide.begin() + 5, wide.end());
}

std::set<std::string> FilesTheGameReads() {
    std::set<std::string> names = {"texture/tile.png", "texture/nurupeko.png", "texture/wait.png"};
    for (const wchar_t* file : textureFiles) {
        // This table may have null slots; the two below are read without such a test and must be
        // full.
        if (file) names.insert(EntryName(file));
    }
    for (const wchar_t* file : bgmFiles) names.insert(EntryName(file));
    for (const wchar_t* file : soundFiles) names.insert(EntryName(file));
    wchar_t path[32];
    for (int difficulty = 0; difficulty < 3; difficulty++) {
        for (int stage = 1; stage <= STAGE_COUNT; stage++) {
            // The result can go unchecked, as both loops stay inside the accepted ranges.
            GetStageMapPath(difficulty, stage, path, 32);
            names.insert(EntryName(path));
        }
    }
    GetStageMapPath(0, DEMO_STAGE, path, 32);
    names.insert(EntryName(path));
    return names;
}

TEST(DataArchive, HoldsExactlyTheFilesTheGameReadsAndEachReadsBack) {
    std::set<std::string> expected = FilesTheGameReads();
    // Three fixed names, 60 stage maps and the demo map make 64; the other 65 come from the three
    // tables. A file added to or dropped from them changes this number.
    EXPECT_EQ(expected.size(), 129u);
    archive::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(std::string(TEST_RUN_DIR) + "/data.bin", ArchiveKey(), &error)) << error;
    std::vector<std::string> names = reader.Names();
    // Comparing whole sets catches a missing entry as well as a surplus one.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        // EXPECT rather than ASSERT, so one bad entry does not hide the ones after it.
        EXPECT_TRUE(reader.Read(name, bytes)) << name;
        EXPECT_FALSE(bytes.empty()) << name;
    }
}

TEST(DataArchive, TheGeneratorMakesTheSameBytesEveryRun) {
    std::string folder = MakeTestFolder("datagen-again");
    ProgramOptions options;
    options.outputFile = folder + "/datagen.txt";
    options.stdoutToo = true;
    ASSERT_EQ(
        RunProgram({std::string(TEST_BINARY_DIR) + "/datagen", "--assets", std::string(TEST_SOURCE_DIR) + "/assets",
                    "--out", folder + "/data", "--key-file", TEST_KEY_FILE, "--archive", folder + "/data.bin"},
                   options),
        0)
        << ReadWholeFile(folder + "/datagen.txt");
    EXPECT_TRUE(ReadWholeFile(folder + "/data.bin") == ReadWholeFile(std::string(TEST_RUN_DIR) + "/data.bin"));
}

}  // namespace
