// The title menus and the stage select, frame by frame on a script: which
// press acts, where the cursor goes, what is loaded and stored, what leaves
// the title and with which stage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_select.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "shell/title_menus.h"
#include "support/effect_log.h"
#include "support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes SaveBytes(uint8_t reachedEasy, int8_t lifeEasy, uint8_t starsEasy) {
    return {'S', 'A', 'V',       'E', 'N', 'P', 'K', '0', 0x20, 0x01, reachedEasy, 1, 1, static_cast<uint8_t>(lifeEasy),
            6,   6,   starsEasy, 0,   0,   1,   1,   0,   0};
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TitleMenus : public testing::Test {
protected:
    static void SetUpTestSuite() { LoadLoggedEffects("title-menus"); }
    static void TearDownTestSuite() { UnloadLoggedEffects(); }
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        // The tests name save.dat without a folder, so the working directory must be the test's
        // own before anything is read or stored.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        inputDevice = INPUT_KEYBOARD;
        difficulty = DIFFICULTY_EASY;
        for (int& key : menuKeyWasDown) key = 0;
        seEnabled = 1;
        bgmEnabled = 1;
        replayMode = 0;
        for (int d = 0; d < 3; d++) {
            reachedStage[d] = 1;
            currentStage[d] = 1;
            lifePerDifficulty[d] = DEFAULT_LIFE;
            starsPerDifficulty[d] = 0;
        }
        EnterTitle();
        // Drops what entering the title logged, so the counts in a test cover its own key presses.
        ClearEffectLog();
    }
    void TearDown() override { ASSERT_EQ(chdir(TEST_BINARY_DIR), 0); }
    // Runs the menus for frames 1..n of the script; frameCheck sees each
    // frame's outcome.
    void RunMenus(const std::string& script, int n, const std::function<void(int)>& frameCheck = nullptr) {
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        for (int frame = 1; frame <= n; frame++) {
            // The order matters: the check sees the state this frame's update left behind, and the
            // flip then moves the script to its next frame.
            UpdateTitleMenus();
            if (frameCheck) frameCheck(frame);
            ScreenFlip();
        }
        // The next run starts with every key up.
        for (int& key : menuKeyWasDown) key = 0;
    }
    std::string folder;
};

TEST_F(TitleMenus, TheCursorStopsAtBothEndsButEveryMovePlaysItsSound) {
    // The cursor starts on 0, so Up leaves it there; the presses at 3, 5 and 7 take it to 3 and
    // the one at 9 does nothing more. That is five presses, five sounds and three moves. The gaps
    // between the frames release the key, as a held key counts once.
    RunMenus("key up 1\nkey down 3\nkey down 5\nkey down 7\nkey down 9\n", 10);
    EXPECT_EQ(menuCursor, 3);
    EXPECT_EQ(TimesEffectPlayed("select1"), 5);
    ClearEffectLog();
    RunMenus("key up 1\nkey up 3\nkey up 5\nkey up 7\n", 8);
    EXPECT_EQ(menuCursor, 0);
    EXPECT_EQ(TimesEffectPlayed("select1"), 4);
}

TEST_F(TitleMenus, AHeldConfirmActsOnceAndNotOnTheScreenItOpens) {
    RunMenus("key return 1 30\n", 30);
    EXPECT_EQ(menuScreen, MENU_DIFFICULTY);
    EXPECT_EQ(TimesEffectPlayed("select2"), 1);
    // RunMenus cleared the key state after the last call, so this Return counts as a new press and
    // picks a difficulty.
    RunMenus("key return 2\n", 2);
    EXPECT_EQ(menuScreen, MENU_CONTINUE_OR_NEW);
}

TEST_F(TitleMenus, TheControllerUsesItsOwnButtons) {
    inputDevice = INPUT_CONTROLLER;
    // Button 1 confirms, the cross moves; the keyboard is not read.
    RunMenus("joypads 1\nkey return 1\npad 0x10 3\npad 0x1 5\npad 0x10 7\n", 8);
    // Frame 3 confirms the first row, frame 5 moves down to normal and frame 7 confirms it. Had
    // the keyboard's Return in frame 1 counted, frame 3 would have confirmed easy instead.
    EXPECT_EQ(menuScreen, MENU_CONTINUE_OR_NEW);
    EXPECT_EQ(difficulty, DIFFICULTY_NORMAL);
}

TEST_F(TitleMenus, StartingOverWithNothingToLoseLeavesTheTitleInTheSameFrame) {
    WriteFile("save.dat", SaveBytes(1, DEFAULT_LIFE, 0));
    menuScreen = MENU_CONTINUE_OR_NEW;
    menuCursor = 1;
    // Any value but 1 would do; it makes the reset to stage 1 visible.
    currentStage[0] = 7;
    RunMenus("key return 1\n", 1);
    EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
    EXPECT_EQ(currentStage[0], 1);
    EXPECT_EQ(replayMode, 0);
}

TEST_F(TitleMenus, StartingOverAsksFirstOnNoAndYesErasesAndStoresTheDifficulty) {
    for (Bytes progress : {SaveBytes(5, 6, 0), SaveBytes(1, 5, 0), SaveBytes(1, 6, 3)}) {
        WriteFile("save.dat", progress);
        menuScreen = MENU_CONTINUE_OR_NEW;
        menuCursor = 1;
        RunMenus("key return 1\n", 1);
        EXPECT_EQ(menuScreen, MENU_ERASE_CONFIRM);
        EXPECT_EQ(menuCursor, 1) << "opens on いいえ";
        EXPECT_EQ(ReadFileBytes("save.dat"), progress);
    }
    RunMenus("key up 1\nkey return 3\n", 3);
    EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
    EXPECT_EQ(currentStage[0], 1);
    EXPECT_EQ(ReadFileBytes("save.dat"), SaveBytes(1, 6, 0));
}

TEST_F(TitleMenus, TheOptionsTakeEffectAtOnceAndBackLandsOnTheirRow) {
    bgmEnabled = 0;
    menuScreen = MENU_OPTIONS;
    menuCursor = 0;
    RunMenus("key return 1\n", 1);
    EXPECT_EQ(bgmEnabled, 1);
    EXPECT_EQ(TimesLogged("play data/bgm/title.mp3 loop"), 1);
    RunMenus("key return 1\nkey down 3\nkey return 5\nkey return 7\n", 8);
    EXPECT_EQ(bgmEnabled, 0);
    EXPECT_EQ(TimesLogged("stop data/bgm/title.mp3"), 1);
    EXPECT_EQ(seEnabled, 1) << "switched off and on again";
    ClearEffectLog();
    // Off is silent, on is heard.
    RunMenus("key return 1\n", 1);
    EXPECT_EQ(seEnabled, 0);
    EXPECT_EQ(TimesEffectPlayed("select2"), 0);
    RunMenus("key down 1\nkey down 3\nkey return 5\n", 6);
    EXPECT_EQ(menuScreen, MENU_TITLE);
    EXPECT_EQ(menuCursor, 2);
    EXPECT_EQ(ReadFileBytes("save.dat"), Bytes()) << "options are stored only with the next save";
}

TEST_F(TitleMenus, HowToPlayAsksForTheReadmeByItsFullPath) {
    menuCursor = 1;
    RunMenus("key return 1\n", 1);
    EXPECT_EQ(menuScreen, MENU_TITLE);
    EXPECT_EQ(TimesLogged("open " + (fs::current_path() / "readme.txt").string()), 1);
}

TEST_F(TitleMenus, QuittingEndsWithZeroAndStoresNothing) {
    WriteFile("save.dat", SaveBytes(3, 4, 2));
    bgmEnabled = 0;  // changed since the last store
    menuCursor = 3;
    EXPECT_EXIT(RunMenus("key return 1\n", 1), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes("save.dat"), SaveBytes(3, 4, 2));
}

// The cursor is kept on a screen's rows only after its confirm: a move and a
// confirm in one frame confirm the moved cursor, and past either end that is
// no row at all. Only the confirm sound is heard.
TEST_F(TitleMenus, AConfirmWithAMovePastTheEndDoesNothing) {
    struct Case {
        int screen, cursor;
        const char* key;
    };
    for (Case c :
         {Case{MENU_DIFFICULTY, 3, "down"}, Case{MENU_DIFFICULTY, 0, "up"}, Case{MENU_CONTINUE_OR_NEW, 2, "down"},
          Case{MENU_CONTINUE_OR_NEW, 0, "up"}, Case{MENU_ERASE_CONFIRM, 1, "down"}, Case{MENU_ERASE_CONFIRM, 0, "up"},
          Case{MENU_OPTIONS, 3, "down"}, Case{MENU_OPTIONS, 0, "up"}}) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", row " << c.cursor << ", " << c.key);
        WriteFile("save.dat", SaveBytes(5, 4, 2));  // progress an erase would lose
        menuScreen = c.screen;
        menuCursor = c.cursor;
        ClearEffectLog();
        RunMenus(std::string("key ") + c.key + " 1\nkey return 1\n", 1);
        EXPECT_EQ(menuScreen, c.screen);
        EXPECT_EQ(menuCursor, c.cursor) << "kept on the end row";
        EXPECT_EQ(difficulty, DIFFICULTY_EASY);
        EXPECT_EQ(bgmEnabled + seEnabled + fpsShown, 2) << "no option flipped";
        EXPECT_EQ(ReadFileBytes("save.dat"), SaveBytes(5, 4, 2));
        EXPECT_EQ(TimesEffectPlayed("select2"), 1);
    }
}

// The same through the game: Down and Return together on 「おしまい」 leave the
// game running with the cursor back on it, and the next Return quits.
TEST(TitleMenusInTheGame, DownAndConfirmTogetherOnQuitDoNotQuit) {
    std::string folder = MakeTestFolder("title-down-and-quit");
    CopySampleData(folder);
    GameRun run = RunGameScript(folder,
                                "answer yes\nanswer no\nkey down 60\nkey down 62\nkey down 64\n"
                                "key down 66\nkey return 66\nshot 68 running.png\nkey return 70\nlimit 80\n");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(fs::exists(folder + "/running.png")) << "quit in the frame of Down and Return";
}

// ---- The stage select ------------------------------------------------------

// Opens the stage select through "つづきから" with r stages reached.
class StageSelect : public TitleMenus {
protected:
    // Confirming on the real menu, rather than setting the screen by hand, lets the game place the
    // cursor: 1 reached opens on index 0, 21 reached on index 19.
    void Open(int reached) {
        reachedStage[0] = static_cast<uint8_t>(reached);
        menuScreen = MENU_CONTINUE_OR_NEW;
        menuCursor = 0;
        RunMenus("key return 1\n", 1);
        ASSERT_EQ(menuScreen, MENU_STAGE_SELECT);
        ClearEffectLog();
    }
};

TEST_F(StageSelect, AllStagesClearedOpensOnTheLastAndOnlyReplays) {
    Open(21);
    EXPECT_EQ(menuCursor, 19);
    // With 21 reached, no stage in the list is the highest one still to be played, so the last,
    // the first and a middle one all ask about a replay.
    for (int stage : {20, 1, 11}) {
        menuScreen = MENU_STAGE_SELECT;
        menuCursor = stage - 1;
        RunMenus("key return 1\n", 1);
        EXPECT_EQ(menuScreen, MENU_REPLAY_CONFIRM) << stage;
    }
}

TEST_F(StageSelect, TheHighestStageStartsAtOnce) {
    Open(1);
    EXPECT_EQ(menuCursor, 0);
    RunMenus("key return 1\n", 1);
    EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
    EXPECT_EQ(currentStage[0], 1);
    EXPECT_EQ(replayMode, 0);
}

TEST_F(StageSelect, AStageNotReachedIsRefusedFor91FramesWhileTheCursorAndBackWork) {
    Open(4);
    int refusedFrames = 0;
    RunMenus("key down 1\nkey return 3\nkey up 10\nkey down 20\n", 200,
             [&](int) { refusedFrames += menuScreen == MENU_NOT_SELECTABLE || notSelectableTimer > 0; });
    EXPECT_EQ(refusedFrames, 90);  // the 91st frame shows it and returns to the list
    EXPECT_EQ(menuScreen, MENU_STAGE_SELECT);
    EXPECT_EQ(menuCursor, 4);
    EXPECT_EQ(TimesEffectPlayed("select1"), 3);
    RunMenus("key down 1\nkey return 3\nkey tab 5\n", 6);
    EXPECT_EQ(menuScreen, MENU_CONTINUE_OR_NEW);
    EXPECT_EQ(menuCursor, 0);
}

TEST_F(StageSelect, ReplayingAskesFirstAndNoReturnsToTheHighestStage) {
    Open(10);
    menuCursor = 2;
    RunMenus("key return 1\n", 1);
    ASSERT_EQ(menuScreen, MENU_REPLAY_CONFIRM);
    EXPECT_EQ(menuCursor, 0);
    RunMenus("key down 1\nkey return 3\n", 3);
    EXPECT_EQ(menuScreen, MENU_STAGE_SELECT);
    EXPECT_EQ(menuCursor, 9);
    EXPECT_EQ(replayMode, 0);
    // The list stands on index 9, the highest stage, which would start at once. Up goes to stage
    // 9, Return asks, and the second Return accepts because the question opens on はい.
    RunMenus("key up 1\nkey return 3\nkey return 5\n", 5);
    EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
    EXPECT_EQ(currentStage[0], 9);
    EXPECT_EQ(replayMode, 1);
}

TEST_F(StageSelect, AMoveAndAConfirmInOneFrameStartExactlyTheStageTested) {
    struct Case {
        int cursor;
        const char* key;
        int screen;  // where the confirm leads
        int stage;   // the stage that starts (after はい for a replay)
        int replay;
    };
    // r = 6: Down onto stage 6 starts it normally; Up from stage 6 asks about stage 5.
    for (Case c : {Case{4, "down", MENU_LEAVE_TITLE, 6, 0}, Case{5, "up", MENU_REPLAY_CONFIRM, 5, 1},
                   Case{19, "down", MENU_NOT_SELECTABLE, 0, 0}, Case{0, "up", MENU_REPLAY_CONFIRM, 1, 1}}) {
        Open(6);
        menuCursor = c.cursor;
        RunMenus("key return 2\n", 2);  // one frame on the list records the cursor
        ASSERT_EQ(menuScreen, c.cursor == 5  ? MENU_LEAVE_TITLE
                              : c.cursor < 5 ? MENU_REPLAY_CONFIRM
                                             : MENU_NOT_SELECTABLE);
        Open(6);
        menuCursor = c.cursor;
        RunMenus("", 1);
        RunMenus(std::string("key ") + c.key + " 1\nkey return 1\n", 1);
        EXPECT_EQ(menuScreen, c.screen) << c.cursor << c.key;
        if (c.screen == MENU_REPLAY_CONFIRM) RunMenus("key return 1\n", 1);
        if (c.stage > 0) {
            EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
            EXPECT_EQ(currentStage[0], c.stage) << c.cursor << c.key;
            EXPECT_EQ(replayMode, c.replay) << c.cursor << c.key;
        }
    }
}

// Stage names rows: the row of the screen that shows the cursor in cyan, and
// which stage stands on the top row.
class StageList : public StageSelect {
protected:
    // Counts cyan pixels in the 24 lines of each of the five rows, which stand 40 lines apart from
    // y 200. More than 20 mark the cursor's row; -1 means no row has that many.
    static int CyanRow() {
        for (int row = 0; row < 5; row++) {
            int y0 = 200 + 40 * row, cyan = 0;
            for (int y = y0; y < y0 + 24; y++) {
                for (int x = 0; x < 640; x++) cyan += platform::backBuffer[y * 640 + x] == 0x00FFFF;
            }
            if (cyan > 20) return row;
        }
        return -1;
    }
    // Returns a copy, so a band stays comparable after the screen is cleared and drawn again.
    static std::vector<uint32_t> Band(int y0) {
        return std::vector<uint32_t>(platform::backBuffer + y0 * 640, platform::backBuffer + (y0 + 24) * 640);
    }
};

TEST_F(StageList, TheWindowScrollsWithTheCursorAndStopsAtBothEnds) {
    CreateFonts();
    Open(21);
    struct Case {
        int cursor, row, topStage;
    };
    // The window shows five of twenty names and keeps the cursor on its third row where it can, so
    // the top is the cursor minus 2, held between 0 and 15. Cursor 10 gives top 8; cursor 18 would
    // give 16, is held at 15 and so stands on row 3.
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 0}, Case{10, 2, 8}, Case{17, 2, 15}, Case{18, 3, 15},
                   Case{19, 4, 15}}) {
        menuScreen = MENU_STAGE_SELECT;
        menuCursor = c.cursor;
        ClearDrawScreen();
        ASSERT_TRUE(DrawStageList());
        EXPECT_EQ(CyanRow(), c.row) << c.cursor;
        int top = c.row == 0 ? 1 : 0;  // a row without the marker
        std::vector<uint32_t> shown = Band(200 + 40 * top);
        ClearDrawScreen();
        DrawCentredText(320, 200 + 40 * top, stageNames[c.topStage + top], font18, GetColor(255, 255, 255));
        EXPECT_EQ(shown, Band(200 + 40 * top)) << c.cursor;
    }
    EXPECT_EQ(selectedStageIndex, 19);
}

TEST_F(StageList, AHighestStageOutOfRangeDrawsNoName) {
    CreateFonts();
    // A reached value runs from 1 to 20, with 21 for all cleared. These lie just below and just
    // above that range and at the top of a byte.
    for (int reached : {0, 22, 255}) {
        reachedStage[0] = static_cast<uint8_t>(reached);
        menuScreen = MENU_STAGE_SELECT;
        menuCursor = 3;
        ClearDrawScreen();
        DrawStageList();  // sanitizers watch the name lookup
        std::vector<uint32_t> nameLine = Band(176);
        ClearDrawScreen();
        EXPECT_EQ(nameLine, Band(176)) << reached;
    }
}

}  // namespace
