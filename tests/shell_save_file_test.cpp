// save.dat: the bytes of a load and a store, the damaged and unreadable files
// that must end in the save message with the file untouched, and a store that
// fails or is cut off at any step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "shell/save_file.h"
#include "support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The whole record is 23 bytes: 0 to 7 the signature, 8 and 9 the version with its low byte first
// (0x20, 0x01 is 0x0120), 10 to 12 the stage reached per difficulty, 13 to 15 the life, 16 to 18
// the stars, 19 to 21 music, effects and the frame rate display, 22 a zero. The tests below patch
// records by these offsets.
const Bytes DEFAULT_BYTES = {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', 0x20, 0x01, 1, 1, 1, 6, 6, 6, 0, 0, 0, 1, 1, 0, 0};
const char* const SAVE_MESSAGE = "セーブデータの読み書きに失敗しました。";

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A valid record with its own values, so a load can be told from the defaults.
Bytes SampleBytes(uint16_t version = 0x0120) {
    return {'S',
            'A',
            'V',
            'E',
            'N',
            'P',
            'K',
            '0',
            static_cast<uint8_t>(version & 0xFF),
            static_cast<uint8_t>(version >> 8),
            5,
            12,
            21,
            0xFB,
            100,
            3,
            7,
            0,
            149,
            0,
            1,
            1,
            0};
}

// Runs `work` in a child process, in this folder, and gives its exit code and
// what it wrote on stderr, where the message box goes. (A death test's child
// would run in a folder of its own, where what it left could not be seen.)
struct ChildEnd {
    int exitCode = -1;
    std::string stderrText;
};
ChildEnd RunInChild(const std::function<void()>& work) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        work();
        _exit(0);
    }
    close(out[1]);
    ChildEnd end;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) end.stderrText.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR) break;
    }
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child)
        end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

void ExpectSaveError(const std::function<void()>& work, const std::string& what = "") {
    ChildEnd end = RunInChild(work);
    EXPECT_EQ(end.exitCode, 255) << what << end.stderrText;
    EXPECT_NE(end.stderrText.find(SAVE_MESSAGE), std::string::npos) << what << end.stderrText;
}

// The names in the test's folder: a store leaves save.dat and nothing else.
std::vector<std::string> FolderNames(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
const std::vector<std::string> ONLY_SAVE = {"save.dat"};

// 9 is neither a default nor a sample value in any of these fields, so a field that still reads 9
// was not touched by a load.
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
        folder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        // The message box goes to stderr, where RunInChild sees it.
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
        EXPECT_EQ(FolderNames(), ONLY_SAVE);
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

// Unlike a bad stage or version, an option byte out of range does not refuse the record: 2 and
// 0xFF both become 1, and 0 stays off.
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
    ExpectSaveError([] { AccessSaveFile(SAVE_LOAD); });
    EXPECT_EQ(ReadFileBytes("save.dat"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSave,
                         testing::Values(DamagedCase{"signature_first_byte", 0, 's'},
                                         DamagedCase{"signature_last_byte", 7, '1'},
                                         DamagedCase{"version_01FF", 8, 0xFF}, DamagedCase{"version_0121", 8, 0x21},
                                         DamagedCase{"version_high_byte", 9, 0x02},
                                         DamagedCase{"fifteen_bytes", 15, -1}, DamagedCase{"one_byte", 1, -1},
                                         DamagedCase{"twenty_two_bytes", 22, -1}, DamagedCase{"stage_zero", 10, 0},
                                         DamagedCase{"stage_twenty_two", 12, 22}),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFile, VersionBelowTheFirstIsRefused) {
    Bytes bytes = SampleBytes(0x00FF);
    WriteFile("save.dat", bytes);
    ExpectSaveError([] { AccessSaveFile(SAVE_LOAD); });
    EXPECT_EQ(ReadFileBytes("save.dat"), bytes);
}

TEST_F(SaveFile, AFileThatIsThereButCannotBeReadIsNeverReplaced) {
    // A loop of links cannot be opened; a folder opens but cannot be read.
    fs::create_symlink("save.dat", "save.dat");
    ExpectSaveError([] { AccessSaveFile(SAVE_LOAD); });
    EXPECT_TRUE(fs::is_symlink("save.dat"));
    fs::remove("save.dat");
    fs::create_directory("save.dat");
    ExpectSaveError([] { AccessSaveFile(SAVE_LOAD); });
    EXPECT_TRUE(fs::is_directory("save.dat"));
}

// The store's steps are numbered from 1 (the open of the temporary file) on;
// the probe is asked before each.
int failingStep = 0;
int stepsSeen = 0;
// Returning false makes the store treat that step as failed. With failingStep at 0 no step
// matches, so the store runs through and is just counted.
bool FailAtStep(int step) {
    stepsSeen = step;
    return step != failingStep;
}
// _exit skips exit handlers and the flushing of stdio buffers, so the store stops dead as in a
// killed process. Code 9 tells this end from a finished store (0) and a reported failure (255).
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
    ASSERT_EQ(steps, 21);  // the open, 15 fields, flush, sync, close, rename and the folder's sync
    ASSERT_EQ(ReadFileBytes("save.dat"), expectedNew);
    WriteFile("save.dat", DEFAULT_BYTES);
    for (failingStep = 1; failingStep <= steps; failingStep++) {
        ExpectSaveError([] { AccessSaveFile(SAVE_STORE); }, "step " + std::to_string(failingStep));
        // Only the folder's sync comes after the rename: the new file is in
        // place then, but may not outlast a crash, so the player is told.
        EXPECT_EQ(ReadFileBytes("save.dat"), failingStep < steps ? DEFAULT_BYTES : expectedNew)
            << "failed at step " << failingStep;
        EXPECT_EQ(FolderNames(), ONLY_SAVE) << failingStep;
        WriteFile("save.dat", DEFAULT_BYTES);
    }
}

TEST_F(SaveFile, AFullDiskIsAFailedStoreNotASilentOne) {
    WriteFile("save.dat", DEFAULT_BYTES);
    AccessSaveFile(SAVE_LOAD);
    reachedStage[0] = 4;
    // With a limit on the size of any file written, the buffered fields are
    // refused when they reach the file, as on a full disk.
    auto storeOnAFullDisk = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        AccessSaveFile(SAVE_STORE);
    };
    ExpectSaveError(storeOnAFullDisk);
    EXPECT_EQ(ReadFileBytes("save.dat"), DEFAULT_BYTES);
    EXPECT_EQ(FolderNames(), ONLY_SAVE);
}

TEST_F(SaveFile, ASaveKeptElsewhereThroughALinkIsLoadedAndStoredThere) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        std::string target;
        bool exists;
    };
    const std::string elsewhere = fs::absolute("elsewhere").string();
    const Case cases[] = {
        {"relative", {{"save.dat", "elsewhere/kept.dat"}}, "elsewhere/kept.dat", true},
        {"chain", {{"save.dat", "hop"}, {"hop", elsewhere + "/kept.dat"}}, "elsewhere/kept.dat", true},
        {"link_in_the_other_folder",
         {{"save.dat", "elsewhere/hop"}, {"elsewhere/hop", "kept.dat"}},
         "elsewhere/kept.dat",
         true},
        // The first start creates the save where the link leads.
        {"dangling", {{"save.dat", "elsewhere/kept.dat"}}, "elsewhere/kept.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : FolderNames()) fs::remove_all(name);
        fs::create_directory("elsewhere");
        for (const auto& [link, to] : c.links) fs::create_symlink(to, link);
        if (c.exists) WriteFile(c.target, SampleBytes());
        SetSentinels();
        AccessSaveFile(SAVE_LOAD);
        EXPECT_EQ(reachedStage[0], c.exists ? 5 : 1);
        reachedStage[0] = 7;
        AccessSaveFile(SAVE_STORE);
        Bytes expected = c.exists ? SampleBytes() : DEFAULT_BYTES;
        expected[10] = 7;
        EXPECT_EQ(ReadFileBytes(c.target), expected);
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link).string(), to) << link;
        }
        std::vector<std::string> there = FolderNames("elsewhere");
        EXPECT_EQ(std::count_if(there.begin(), there.end(), [](const std::string& n) { return n != "hop"; }), 1)
            << "only the save beside the links";
    }
}

TEST_F(SaveFile, NothingPlantedBesideTheSaveIsFollowedOrOverwritten) {
    const Bytes victim = {'m', 'i', 'n', 'e'};
    // A link under the name stores once used, and one under the name the next
    // store tries first: both point at a file of the player's.
    WriteFile("victim", victim);
    fs::create_symlink("victim", "save.dat.tmp");
    fs::create_symlink("victim", "planted");
    platform::test::PlanTemporaryName("planted");
    AccessSaveFile(SAVE_LOAD);
    EXPECT_EQ(ReadFileBytes("save.dat"), DEFAULT_BYTES);
    platform::test::PlanTemporaryName("planted");
    reachedStage[2] = 3;
    AccessSaveFile(SAVE_STORE);
    EXPECT_EQ(ReadFileBytes("save.dat")[12], 3);
    EXPECT_EQ(ReadFileBytes("victim"), victim);
    EXPECT_TRUE(fs::is_symlink("save.dat.tmp"));
    EXPECT_TRUE(fs::is_symlink("planted"));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"planted", "save.dat", "save.dat.tmp", "victim"}));
}

// A store that stops before its rename until the pipe says go on, and says
// when it got there.
int pauseReady[2], pauseGo[2];
bool PauseBeforeTheRename(int step) {
    if (step == 20) {
        char c = 0;
        if (write(pauseReady[1], &c, 1) != 1 || read(pauseGo[0], &c, 1) != 1) _exit(8);
    }
    return true;
}

TEST_F(SaveFile, TwoGamesInOneFolderBothGoOnAndTheLastStoreWins) {
    WriteFile("save.dat", DEFAULT_BYTES);
    AccessSaveFile(SAVE_LOAD);
    ASSERT_EQ(pipe(pauseReady), 0);
    ASSERT_EQ(pipe(pauseGo), 0);
    // The first game has written its file and waits to rename it; the second
    // stores whole meanwhile; then the first goes on.
    auto store = [](int stage, SaveStepProbe probe) {
        pid_t child = fork();
        if (child == 0) {
            saveStepProbe = probe;
            reachedStage[0] = static_cast<uint8_t>(stage);
            AccessSaveFile(SAVE_STORE);
            _exit(0);
        }
        return child;
    };
    pid_t first = store(4, PauseBeforeTheRename);
    char c = 0;
    ASSERT_EQ(read(pauseReady[0], &c, 1), 1);
    pid_t second = store(9, nullptr);
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second game ended with " << status;
    EXPECT_EQ(ReadFileBytes("save.dat")[10], 9);
    ASSERT_EQ(write(pauseGo[1], &c, 1), 1);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first game ended with " << status;
    EXPECT_EQ(ReadFileBytes("save.dat")[10], 4);
    EXPECT_EQ(FolderNames(), ONLY_SAVE);
    for (int fd : {pauseReady[0], pauseReady[1], pauseGo[0], pauseGo[1]}) close(fd);
}

// The file vanishes as soon as a store has put it in place, as on a folder
// that keeps nothing; after a few such stores the process ends with 7.
int storesUndone = 0;
bool UndoEachStore(int step) {
    if (step == 21) {
        fs::remove("save.dat");
        if (++storesUndone > 3) _exit(7);
    }
    return true;
}

TEST_F(SaveFile, ASaveThatCannotBeReadRightAfterItWasCreatedIsTheSaveErrorAfterOneRetry) {
    saveStepProbe = UndoEachStore;
    ExpectSaveError([] { AccessSaveFile(SAVE_LOAD); });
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
            EXPECT_GT(failingStep, 21);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 9);
        // Cut off after the rename (before the folder's sync), the new file is in place.
        EXPECT_EQ(after, failingStep < 21 ? DEFAULT_BYTES : expectedNew) << "cut off at step " << failingStep;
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
    // With 24 bytes, whatever follows the 23 of the record is ignored and does not refuse it.
    Bytes longer = sample;
    longer.push_back(0xEE);
    EXPECT_EQ(ApplySaveBytes(longer.data(), longer.size()), SAVE_BYTES_LOADED);
    EXPECT_EQ(reachedStage[0], 5);
    uint8_t built[SAVE_SIZE];
    BuildSaveBytes(built);
    EXPECT_EQ(Bytes(built, built + SAVE_SIZE), sample);
}

}  // namespace
