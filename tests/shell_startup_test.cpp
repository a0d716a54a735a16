// Start-up, its questions and its exits, through the real game binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_format.h"
#include "support/game_run.h"

namespace {

const char* const NO_DATA_TEXT =
    "data.bin ファイルが見つかりませんでした。\\nゲームを動作させるにはdata.bin のファイルが必要です。";
// Stops before the answer and the text, so as an absent line it rules out the input question and
// the full-screen question alike.
const char* const INPUT_QUESTION = "msgbox 40044 ";
const char* const NO_PAD_WARNING = "msgbox 40010 1 ゲームコントローラーを認識できませんでした。";

struct StartCase {
    const char* name;
    const char* script;
    bool withData;
    int exitCode;
    std::string expectedLine;  // a log line that must start this way
    std::string absentLine;    // and one that must not appear (may be empty)
};

class StartUp : public testing::TestWithParam<StartCase> {};

TEST_P(StartUp, EndsAsExpected) {
    const StartCase& c = GetParam();
    std::string folder = MakeTestFolder(std::string("startup-") + c.name);
    if (c.withData) CopySampleData(folder);
    GameRun run = RunGameScript(folder, c.script);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
    EXPECT_TRUE(LogHas(run, c.expectedLine)) << c.expectedLine;
    // An empty absentLine switches this check off, for rows that the expected line alone settles.
    if (!c.absentLine.empty()) {
        EXPECT_FALSE(LogHas(run, c.absentLine)) << c.absentLine;
    }
    // Calling back() on an empty log would be undefined, so the test stops here first.
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "exit " + std::to_string(c.exitCode));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUp,
    testing::Values(StartCase{"no_data_bin", "limit 100\n", false, 255, std::string("msgbox 40010 1 ") + NO_DATA_TEXT,
                              INPUT_QUESTION},
                    StartCase{"library_start_fails", "initfail\nlimit 100\n", true, 255,
                              "msgbox 40010 1 Direct3Dの初期化に失敗しました。", INPUT_QUESTION},
                    StartCase{"keyboard_windowed", "answer yes\nanswer no\nkey escape 20 400\nlimit 2000\n", true, 0,
                              "msgbox 40044 7 フルスクリーンモードにしますか？", NO_PAD_WARNING},
                    StartCase{"keyboard_fullscreen", "answer yes\nanswer yes\nkey escape 20 400\nlimit 2000\n", true, 0,
                              "msgbox 40044 6 フルスクリーンモードにしますか？",
                              "msgbox 40010 1 フルスクリーンモードの切り替えに失敗しました。"},
                    StartCase{"controller_without_pad", "answer no\nanswer no\nkey escape 20 400\nlimit 2000\n", true,
                              0, NO_PAD_WARNING, ""},
                    StartCase{"controller_with_pad", "joypads 1\nanswer no\nanswer no\nkey escape 20 400\nlimit 2000\n",
                              true, 0, "msgbox 40044 7 操作方法を選択してください。", NO_PAD_WARNING},
                    StartCase{"questions_dismissed", "key escape 20 400\nlimit 2000\n", true, 0,
                              "msgbox 40044 0 フルスクリーンモードにしますか？", NO_PAD_WARNING},
                    StartCase{"window_closed_in_play", "answer yes\nanswer no\nclose 30\nlimit 2000\n", true, 0,
                              "exit 0", ""}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// With no display SDL would quietly pick a driver that shows nothing and the
// game would run unseen until killed; it must refuse to start instead.
TEST(StartUpFailures, NoDisplayRefusesToStart) {
    std::string folder = MakeTestFolder("startup-no-display");
    CopySampleData(folder);
    GameRun run = RunGameUnscripted(folder, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 30);
    EXPECT_EQ(run.exitCode, 255) << run.stderrText;
    EXPECT_NE(run.stderrText.find("ぬるぺこ大冒険: no display to show the window on ("), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stderrText.find("ぬるぺこ大冒険: Direct3Dの初期化に失敗しました。"), std::string::npos)
        << run.stderrText;
    EXPECT_EQ(run.log, (std::vector<std::string>{"msgbox 40010 0 Direct3Dの初期化に失敗しました。", "exit 255"}));
}

TEST(StartUpFailures, MissingLoadingScreenImageIsFatal) {
    for (const char* image : {"texture/nurupeko.png", "texture/wait.png"}) {
        std::string folder = MakeTestFolder("startup-missing-image");
        WriteAlteredArchive(folder, {image});
        GameRun run = RunGameScript(folder, "answer yes\nanswer no\nlimit 500\n");
        EXPECT_EQ(run.exitCode, 255) << image;
        EXPECT_TRUE(LogHas(run, "msgbox 40010 1 テクスチャーの読み込みに失敗しました。")) << image;
    }
}

TEST(StartUpFailures, MissingSoundIsFatalOnTheLoadingScreen) {
    std::string folder = MakeTestFolder("startup-missing-sound");
    WriteAlteredArchive(folder, {"sound/pipe.mp3"});
    // Loads finish a few per frame, so the failure shows before the last loading frame.
    GameRun run = RunGameScript(folder, "loads 4\nanswer yes\nanswer no\nlimit 500\n");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(LogHas(run, "msgbox 40010 1 サウンドの読み込みに失敗しました。"));
}

TEST(StartUpFailures, BrokenFirstMapIsFatal) {
    std::string folder = MakeTestFolder("startup-bad-map");
    // No entry is dropped this time: the map keeps its name but holds these eight bytes. It is
    // read when stage one starts, so ThroughTitle has to bring the game past the menus first.
    WriteAlteredArchive(folder, {}, "map/map111.fmf", {'F', 'M', 'F', 'X', 0, 0, 0, 0});
    GameRun run = RunGameScript(folder, ThroughTitle("answer yes\nanswer no\nlimit 500\n"));
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(LogHas(run, "msgbox 40010 1 ステージの読み込みに失敗しました。"));
}

}  // namespace
