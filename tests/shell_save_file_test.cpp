// save.dat: the bytes of a load and a store, the damaged and unreadable files
// that must end in the save message with the file untouched, and a store that
// fails or is cut off at any step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "shell/save_file.h"
#include "support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const Bytes DEFAULT_BYTES = {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', 0x20, 0x01, 1, 1, 1, 6, 6, 6, 0, 0, 0, 1, 1, 0, 0};
const char* const SAVE_MESSAGE = "セーブデータの読み書きに失敗しました。";

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A valid record with its own values, so a load can be told from the defaults.
Bytes SampleBytes(uint16_t version = 0x0120) {
    return {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8),
            5, 12, 21, 0xFB, 100, 3, 7, 0, 149, 0, 1, 1, 0};
}

void SetSentinels() {
    for (int d = 0; d < 3; d++) {
        reachedStage[d] = 9;
        lifePerDifficulty[d] = 9;
        starsPerDifficulty[d] = 9;
    }
    bgmEnabled = seEnabled = fpsShown = 9;
}

class SaveFile : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        // The message box goes to stderr, where a death test can see it.
        platform::test::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        saveStepProbe = nullptr;
        SetSentinels();
    }
    void TearDown() override {
        saveStepProbe = nullptr;
        platform::test::SetLogSink(nullptr);
        ASSERT_EQ(chdir(TEST_BINARY_DIR), 0);
    }
    std::string folder;
};

TEST_F(SaveFile, AFirstRunCreatesTheDefaultsAndLoadsThem) {
    for (bool emptyFileFirst : {false, true}) {
        SetSentinels();
        fs::remove("save.dat");
        // An empty file is what a store cut off after its open used to leave.
        if (emptyFileFirst) WriteFile("save.dat", {});
        AccessSaveFile(SAVE_LOAD);
        EXPECT_EQ(ReadFileBytes("save.dat"), DEFAULT_BYTES) << emptyFileFirst;
        for (int d = 0; d < 3; d++) {
            EXPECT_EQ(reachedStage[d], 1);
            EXPECT_EQ(lifePerDifficulty[d], 6);
            EXPECT_EQ(starsPerDifficulty[d], 0);
        }
        EXPECT_EQ(bgmEnabled, 1);
        EXPECT_EQ(seEnabled, 1);
        EXPECT_EQ(fpsShown, 0);
        EXPECT_FALSE(fs::exists("save.dat.tmp"));
    }
}

TEST_F(SaveFile, LoadsEveryFieldOfTheAcceptedVersions) {
    for (uint16_t version : {0x0100, 0x0120}) {
        SetSentinels();
        WriteFile("save.dat", SampleBytes(version));
        AccessSaveFile(SAVE_LOAD);
        EXPECT_EQ(reachedStage[0], 5);
        EXPECT_EQ(reachedStage[1], 12);
        EXPECT_EQ(reachedStage[2], 21);
        // The life stays as stored, also out of the HUD's range.
        EXPECT_EQ(lifePerDifficulty[0], -5);
        EXPECT_EQ(lifePerDifficulty[1], 100);
        EXPECT_EQ(lifePerDifficulty[2], 3);
        EXPECT_EQ(starsPerDifficulty[0], 7);
        EXPECT_EQ(starsPerDifficulty[2], 149);
        EXPECT_EQ(bgmEnabled, 0);
        EXPECT_EQ(seEnabled, 1);
        EXPECT_EQ(fpsShown, 1);
        EXPECT_EQ(ReadFileBytes("save.dat"), SampleBytes(version)) << "a load never writes";
    }
}

TEST_F(SaveFile, AStoreWritesTheCurrentVersionAndALoadGivesTheSameValuesBack) {
    WriteFile("save.dat", SampleBytes(0x0100));
    AccessSaveFile(SAVE_LOAD);
    AccessSaveFile(SAVE_STORE);
    Bytes stored = ReadFileBytes("save.dat");
    EXPECT_EQ(stored, SampleBytes(0x0120));
    ASSERT_EQ(stored.size(), 23u);
    EXPECT_EQ(stored[22], 0);
    SetSentinels();
    AccessSaveFile(SAVE_LOAD);
    EXPECT_EQ(ReadFileBytes("save.dat"), stored);
    EXPECT_EQ(reachedStage[1], 12);
    EXPECT_EQ(lifePerDifficulty[0], -5);
}

TEST_F(SaveFile, DamagedOptionBytesLoadAsOn) {
    Bytes bytes = SampleBytes();
    bytes[19] = 2;
    bytes[20] = 0xFF;
    bytes[21] = 0;
    WriteFile("save.dat", bytes);
    AccessSaveFile(SAVE_LOAD);
    EXPECT_EQ(bgmEnabled, 1);
    EXPECT_EQ(seEnabled, 1);
    EXPECT_EQ(fpsShown, 0);
}

TEST_F(SaveFile, AnyOtherModeTouchesNothing) {
    AccessSaveFile(2);
    EXPECT_FALSE(fs::exists("save.dat"));
    WriteFile("save.dat", SampleBytes());
    AccessSaveFile(2);
    AccessSaveFile(-1);
    EXPECT_EQ(ReadFileBytes("save.dat"), SampleBytes());
    EXPECT_EQ(reachedStage[0], 9);
    EXPECT_EQ(bgmEnabled, 9);
}

struct DamagedCase {
    const char* name;
    size_t offset;  // the byte changed, or the length kept when truncating
    int value;      // -1: truncate at offset
};

class DamagedSave : public SaveFile, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSave, EndsWithTheSaveMessageAndLeavesTheFileAlone) {
    const DamagedCase& c = GetParam();
    Bytes bytes = SampleBytes();
    if (c.value < 0) bytes.resize(c.offset);
    else bytes[c.offset] = static_cast<uint8_t>(c.value);
    WriteFile("save.dat", bytes);
    EXPECT_EXIT(AccessSaveFile(SAVE_LOAD), testing::ExitedWithCode(255), SAVE_MESSAGE);
    EXPECT_EQ(ReadFileBytes("save.dat"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSave,
    testing::Values(DamagedCase{"signature_first_byte", 0, 's'}, DamagedCase{"signature_last_byte", 7, '1'},
                    DamagedCase{"version_01FF", 8, 0xFF}, DamagedCase{"version_0121", 8, 0x21},
                    DamagedCase{"version_high_byte", 9, 0x02}, DamagedCase{"fifteen_bytes", 15, -1},
                    DamagedCase{"one_byte", 1, -1}, DamagedCase{"twenty_two_bytes", 22, -1},
                    DamagedCase{"stage_zero", 10, 0}, DamagedCase{"stage_twenty_two", 12, 22}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFile, VersionBelowTheFirstIsRefused) {
    Bytes bytes = SampleBytes(0x00FF);
    WriteFile("save.dat", bytes);
    EXPECT_EXIT(AccessSaveFile(SAVE_LOAD), testing::ExitedWithCode(255), SAVE_MESSAGE);
    EXPECT_EQ(ReadFileBytes("save.dat"), bytes);
}

TEST_F(SaveFile, AFileThatIsThereButCannotBeReadIsNeverReplaced) {
    // A loop of links cannot be opened; a folder opens but cannot be read.
    fs::create_symlink("save.dat", "save.dat");
    EXPECT_EXIT(AccessSaveFile(SAVE_LOAD), testing::ExitedWithCode(255), SAVE_MESSAGE);
    EXPECT_TRUE(fs::is_symlink("save.dat"));
    fs::remove("save.dat");
    fs::create_directory("save.dat");
    EXPECT_EXIT(AccessSaveFile(SAVE_LOAD), testing::ExitedWithCode(255), SAVE_MESSAGE);
    EXPECT_TRUE(fs::is_directory("save.dat"));
}

// The store's steps are numbered from 1 (the open of the temporary file) on;
// the probe is asked before each.
int failingStep = 0;
int stepsSeen = 0;
bool FailAtStep(int step) {
    stepsSeen = step;
    return step != failingStep;
}
bool EndProcessAtStep(int step) {
    if (step == failingStep) _exit(9);
    return true;
}

TEST_F(SaveFile, AStoreThatFailsAtAnyStepKeepsTheOldFileAndSaysSo) {
    WriteFile("save.dat", DEFAULT_BYTES);
    AccessSaveFile(SAVE_LOAD);
    reachedStage[1] = 8;
    Bytes expectedNew = DEFAULT_BYTES;
    expectedNew[11] = 8;
    // Count the steps of a whole store first.
    failingStep = 0;
    saveStepProbe = FailAtStep;
    AccessSaveFile(SAVE_STORE);
    int steps = stepsSeen;
    ASSERT_GE(steps, 18);  // the open, 15 fields, flush, sync, close and rename
    ASSERT_EQ(ReadFileBytes("save.dat"), expectedNew);
    WriteFile("save.dat", DEFAULT_BYTES);
    for (failingStep = 1; failingStep <= steps; failingStep++) {
        EXPECT_EXIT(AccessSaveFile(SAVE_STORE), testing::ExitedWithCode(255), SAVE_MESSAGE) << failingStep;
        EXPECT_EQ(ReadFileBytes("save.dat"), DEFAULT_BYTES) << "failed at step " << failingStep;
        EXPECT_FALSE(fs::exists("save.dat.tmp")) << failingStep;
    }
}

TEST_F(SaveFile, AFullDiskIsAFailedStoreNotASilentOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    WriteFile("save.dat", DEFAULT_BYTES);
    AccessSaveFile(SAVE_LOAD);
    reachedStage[0] = 4;
    // Writes to /dev/full are buffered and then refused, as on a full disk.
    fs::create_symlink("/dev/full", "save.dat.tmp");
    EXPECT_EXIT(AccessSaveFile(SAVE_STORE), testing::ExitedWithCode(255), SAVE_MESSAGE);
    EXPECT_EQ(ReadFileBytes("save.dat"), DEFAULT_BYTES);
}

TEST_F(SaveFile, AStoreCutOffAtAnyStepLeavesTheOldOrTheNewFile) {
    WriteFile("save.dat", DEFAULT_BYTES);
    AccessSaveFile(SAVE_LOAD);
    starsPerDifficulty[2] = 42;
    Bytes expectedNew = DEFAULT_BYTES;
    expectedNew[18] = 42;
    saveStepProbe = EndProcessAtStep;
    for (failingStep = 1;; failingStep++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AccessSaveFile(SAVE_STORE);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        Bytes after = ReadFileBytes("save.dat");
        if (WEXITSTATUS(status) == 0) {
            // The store ran through: every step has been cut off once before.
            EXPECT_EQ(after, expectedNew);
            EXPECT_GT(failingStep, 18);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 9);
        EXPECT_EQ(after, DEFAULT_BYTES) << "cut off at step " << failingStep;
        // Whatever the cut-off left beside it, the old file still loads.
        SetSentinels();
        saveStepProbe = nullptr;
        AccessSaveFile(SAVE_LOAD);
        EXPECT_EQ(reachedStage[0], 1);
        starsPerDifficulty[2] = 42;
        saveStepProbe = EndProcessAtStep;
    }
}

TEST_F(SaveFile, TheBytesRulesTellLoadedMissingAndDamaged) {
    Bytes sample = SampleBytes();
    EXPECT_EQ(ApplySaveBytes(sample.data(), 0), SAVE_BYTES_MISSING);
    EXPECT_EQ(ApplySaveBytes(sample.data(), 22), SAVE_BYTES_DAMAGED);
    EXPECT_EQ(reachedStage[0], 9) << "a damaged record applies nothing";
    Bytes longer = sample;
    longer.push_back(0xEE);
    EXPECT_EQ(ApplySaveBytes(longer.data(), longer.size()), SAVE_BYTES_LOADED);
    EXPECT_EQ(reachedStage[0], 5);
    uint8_t built[SAVE_SIZE];
    BuildSaveBytes(built);
    EXPECT_EQ(Bytes(built, built + SAVE_SIZE), sample);
}

}  // namespace
