// What a cleared stage leaves in save.dat and what follows it, and the staff
// roll's length with and without the speed-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "shell/intro_pause.h"
#include "shell/save_file.h"
#include "shell/staff_roll.h"
#include "shell/title_menus.h"
#include "support/effect_log.h"
#include "support/game_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Normal at reachedNormal, with its own life and stars; the others at 1.
Bytes SaveBytes(uint8_t reachedNormal) {
    // Byte 11 is Normal's stage, 14 its life (4) and 17 its stars (33), the three that the tests
    // below patch or compare.
    return {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', 0x20, 0x01, 1, reachedNormal, 1, 6, 4, 6, 0, 33, 0, 1, 1, 0, 0};
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Clear sets memory and file apart on purpose (life 9 against 4, stars 50 against 33 in a plain
// SaveBytes record), so a test can tell whether the stage's values were stored or the file's were
// taken back.
class Bookkeeping : public testing::Test {
protected:
    static void TearDownTestSuite() { UnloadLoggedEffects(); }
    void SetUp() override {
        std::string folder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(chdir(folder.c_str()), 0);
        inputDevice = INPUT_KEYBOARD;
        difficulty = DIFFICULTY_NORMAL;
        bgmEnabled = 1;
        ClearEffectLog();
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and must be gone before the fixture is.
        platform::test::SetFlipHook(nullptr);
        ASSERT_EQ(chdir(TEST_BINARY_DIR), 0);
    }
    // Loads the file, then plays `stage` as if its clear had just been won,
    // with the life and stars it changed.
    StageResult Clear(const Bytes& file, int stage, int replay, const std::string& script = "") {
        WriteFile("save.dat", file);
        AccessSaveFile(SAVE_LOAD);
        currentStage[difficulty] = static_cast<int8_t>(stage);
        replayMode = replay;
        lifePerDifficulty[difficulty] = 9;
        starsPerDifficulty[difficulty] = 50;
        StartLibrary(script);
        // Counting starts here, so flips made while the library starts are left out.
        rollFrames = 0;
        platform::test::SetFlipHook([this](int) { rollFrames++; });
        return FinishClearedStage();
    }
    // The roll asks the message pump, which needs a running library; a fresh
    // start also forgets a window closed by an earlier script, and the music
    // is loaded into it again.
    static void StartLibrary(const std::string& script) {
        DxLib_End();
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        LoadLoggedEffects("staff-roll");
        ASSERT_EQ(DxLib_Init(), 0);
        ClearEffectLog();
    }
    int rollFrames = 0;
};

TEST_F(Bookkeeping, ANormalClearUnlocksStoresAndGoesOnWithoutTheTitle) {
    EXPECT_EQ(Clear(SaveBytes(7), 7, 0), STAGE_AGAIN);
    EXPECT_EQ(reachedStage[1], 8);
    EXPECT_EQ(currentStage[1], 8);
    Bytes expected = SaveBytes(8);
    expected[14] = 9;  // the life and stars the stage left
    expected[17] = 50;
    EXPECT_EQ(ReadFileBytes("save.dat"), expected);
    EXPECT_EQ(rollFrames, 0);
}

TEST_F(Bookkeeping, AReplayKeepsNothingAndReturnsToTheTitle) {
    EXPECT_EQ(Clear(SaveBytes(10), 3, 1), STAGE_TITLE);
    EXPECT_EQ(ReadFileBytes("save.dat"), SaveBytes(10));
    EXPECT_EQ(reachedStage[1], 10);
    EXPECT_EQ(lifePerDifficulty[1], 4);
    EXPECT_EQ(starsPerDifficulty[1], 33);
}

TEST_F(Bookkeeping, TheLastStageRollsTheCreditsThenStoresTheCompletionOnce) {
    EXPECT_EQ(Clear(SaveBytes(20), 20, 0), STAGE_TITLE);
    EXPECT_EQ(rollFrames, 3680);
    EXPECT_EQ(TimesLogged("play data/bgm/staffcredit.mp3 back"), 1);
    EXPECT_EQ(TimesLogged("stop data/bgm/staffcredit.mp3"), 1);
    Bytes completed = SaveBytes(21);
    completed[14] = 9;
    completed[17] = 50;
    EXPECT_EQ(ReadFileBytes("save.dat"), completed);
    EXPECT_EQ(currentStage[1], 21);
    // Played again as a replay it rolls again and the file stays as it was.
    EXPECT_EQ(Clear(completed, 20, 1), STAGE_TITLE);
    EXPECT_EQ(rollFrames, 3680);
    EXPECT_EQ(ReadFileBytes("save.dat"), completed);
    EXPECT_EQ(reachedStage[1], 21);
}

TEST_F(Bookkeeping, TheRollsLengthWithTheSpeedUpAndWithoutMusic) {
    struct Case {
        const char* script;
        int device;
        int music;
        int frames;
    };
    for (Case c :
         {Case{"key z 1 5000\n", INPUT_KEYBOARD, 1, 1040}, Case{"key return 1 5000\n", INPUT_KEYBOARD, 1, 1040},
          Case{"key z 1 5000\nkey return 1 5000\n", INPUT_KEYBOARD, 1, 1040},
          Case{"joypads 1\npad 0x10 1 5000\n", INPUT_CONTROLLER, 1, 1040}, Case{"", INPUT_KEYBOARD, 0, 3680}}) {
        inputDevice = c.device;
        WriteFile("save.dat", SaveBytes(20));
        AccessSaveFile(SAVE_LOAD);
        bgmEnabled = static_cast<uint8_t>(c.music);
        currentStage[1] = 20;
        replayMode = 0;
        StartLibrary(c.script);
        rollFrames = 0;
        platform::test::SetFlipHook([this](int) { rollFrames++; });
        RunStaffRoll();
        EXPECT_EQ(rollFrames, c.frames) << c.script << c.device;
        EXPECT_EQ(TimesLogged("play data/bgm/staffcredit.mp3 back"), c.music) << c.script;
        EXPECT_EQ(reachedStage[1], 21);
    }
}

TEST_F(Bookkeeping, AWindowClosedDuringTheRollStillStoresTheCompletion) {
    for (const char* script : {"close 100\n", "close 1\n"}) {
        EXPECT_EQ(Clear(SaveBytes(20), 20, 0, script), STAGE_TITLE);
        EXPECT_LT(rollFrames, 3680);
        EXPECT_EQ(ReadFileBytes("save.dat")[11], 21) << script;
        EXPECT_EQ(TimesLogged("stop data/bgm/staffcredit.mp3"), 0) << "the closing skips the end of the roll";
        ClearEffectLog();
    }
}

TEST_F(Bookkeeping, LeavingAStageForTheTitleTakesLifeAndStarsBackFromTheFile) {
    // The pause screen's title key, and いいえ at the continue prompt.
    for (int way = 0; way < 2; way++) {
        WriteFile("save.dat", SaveBytes(10));
        AccessSaveFile(SAVE_LOAD);
        lifePerDifficulty[1] = 1;
        starsPerDifficulty[1] = 90;
        reachedStage[1] = 11;
        StartLibrary(way == 0 ? "key t 1 100\n" : "key right 1\nkey return 2 100\n");
        PlayFrameResult result = PLAY_CONTINUE;
        stageRunning = 1;
        if (way == 0) {
            paused = 1;
            result = RunPauseScreen();
        } else {
            gameOverState = GAME_OVER_PROMPT;
            continueCursor = 0;
            for (int frame = 0; frame < 3 && result == PLAY_CONTINUE; frame++) {
                result = RunGameOverSequence();
                ScreenFlip();
            }
        }
        EXPECT_EQ(result, PLAY_TO_TITLE) << way;
        EXPECT_EQ(lifePerDifficulty[1], 4) << way;
        EXPECT_EQ(starsPerDifficulty[1], 33) << way;
        EXPECT_EQ(reachedStage[1], 10) << way;
        EXPECT_EQ(ReadFileBytes("save.dat"), SaveBytes(10)) << way;
    }
    paused = 0;
    gameOverState = GAME_OVER_NONE;
}

}  // namespace
