// The title: the demo's end at its goal, how play is started and left, and
// what the real game does from its first run through the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/png_decode.h"
#include "shell/stage_loop.h"
#include "shell/title.h"
#include "shell/title_menus.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "support/effect_log.h"
#include "support/game_run.h"
#include "support/map_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Tests change single bytes of this: offset 10 is the highest stage reached on the first
// difficulty, offset 19 the music switch.
const Bytes DEFAULT_BYTES = {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', 0x20, 0x01, 1, 1, 1, 6, 6, 6, 0, 0, 0, 1, 1, 0, 0};

TEST(TitleDemo, ReachingTheGoalShows59SilentFramesAndDropsThe60th) {
    // A demo whose player starts inside the goal box.
    FixtureMap map(40, 15);
    map.Set(1, 20, 12, 21);
    map.Set(1, 21, 12, 31);
    for (int column = 0; column < 40; column++) map.Set(0, column, 13, 1);
    DxLib_End();
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    LoadLoggedEffects("title-demo", {{"map/demomap.fmf", map.Bytes()}});
    DxLib_End();
    ASSERT_EQ(DxLib_Init(), 0);
    seEnabled = 1;
    EnterTitle();
    LoadStage(DEMO_STAGE);
    ResetPlayState(true);
    ClearEffectLog();
    int shown = 0;
    platform::test::SetFlipHook([&](int) { shown++; });
    while (RunTitleFrame() && shown < 1000) {}
    platform::test::SetFlipHook(nullptr);
    EXPECT_EQ(shown, 59);
    EXPECT_EQ(clearState, CLEAR_HOLDING);
    EXPECT_EQ(TimesEffectPlayed("stageclear"), 0);
    EXPECT_EQ(TimesLogged("stop data/bgm/title.mp3"), 0) << "the title music plays on";
    // The frame after a menu started play ends before it draws.
    menuScreen = MENU_LEAVE_TITLE;
    platform::test::SetFlipHook([&](int) { shown++; });
    EXPECT_FALSE(RunTitleFrame());
    platform::test::SetFlipHook(nullptr);
    EXPECT_EQ(shown, 59);
    UnloadLoggedEffects();
    titleMode = 0;
}

TEST(TitleDemo, WhatTheDemoDoesToLifeAndStarsNeverReachesPlay) {
    FixtureMap map(40, 15);
    map.Set(1, 2, 12, 31);
    for (int column = 0; column < 40; column++) map.Set(0, column, 13, 1);
    DxLib_End();
    // The script's keys go through the menus into stage one, which is what makes RunTitleScreen
    // return.
    ASSERT_TRUE(platform::test::BeginHeadless(TITLE_TO_STAGE_ONE));
    LoadLoggedEffects("title-life", {{"map/demomap.fmf", map.Bytes()}});
    DxLib_End();
    ASSERT_EQ(DxLib_Init(), 0);
    difficulty = DIFFICULTY_EASY;
    reachedStage[0] = 1;
    lifePerDifficulty[0] = 6;
    starsPerDifficulty[0] = 10;
    // A stand-in for the demo's hearts and stars, every title frame.
    int highest = 0;
    bool wrapped = false;
    platform::test::SetFlipHook([&](int) {
        // Flips outside title mode leave the values alone, so the hook cannot spoil what is
        // checked afterwards.
        if (titleMode != 1) return;
        int before = lifePerDifficulty[0];
        ChangeLife(3);
        starsPerDifficulty[0] = static_cast<uint8_t>(starsPerDifficulty[0] + 1);
        // A life that falls after a gain has overflowed. From 6 in steps of 3 it reaches 126 after
        // 40 frames, and the next gain has to stop at 127.
        wrapped = wrapped || lifePerDifficulty[0] < before;
        highest = std::max(highest, static_cast<int>(lifePerDifficulty[0]));
    });
    RunTitleScreen();
    platform::test::SetFlipHook(nullptr);
    EXPECT_EQ(highest, 127);
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(menuScreen, MENU_LEAVE_TITLE);
    // Both values must be back to what they were before the title, however far the hook pushed
    // them.
    EXPECT_EQ(lifePerDifficulty[0], 6);
    EXPECT_EQ(starsPerDifficulty[0], 10);
    UnloadLoggedEffects();
}

const char* const KEYBOARD_WINDOWED = "answer yes\nanswer no\n";

TEST(TitleLoop, TheFrameThatStartsPlayIsShownAndTheFadeOutFollowsAtOnce) {
    std::string folder = MakeTestFolder("title-start");
    CopySampleData(folder);
    // After the title's fade-in (frames 2 to 53): the start is confirmed in
    // frame 66, the fade-out runs in 67 to 118, stage 1 fades in from 119.
    GameRun run = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) +
                                            "key return 60\nkey return 62\nkey return 64\nkey return 66\n"
                                            "shot 66 start.png\nshot 67 fade-first.png\nshot 118 fade-last.png\n"
                                            "shot 119 stage.png\nlimit 119\n");
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_GT(BrightestChannel(Shot(run, "start.png")), 100);
    EXPECT_GT(BrightestChannel(Shot(run, "fade-first.png")), 100);
    EXPECT_EQ(BrightestChannel(Shot(run, "fade-last.png")), 0);
    int stage = BrightestChannel(Shot(run, "stage.png"));
    EXPECT_GT(stage, 0) << "the stage's fade-in has begun";
    EXPECT_LE(stage, 6);
    EXPECT_TRUE(LogHas(run, "play data/bgm/stage1.mp3 loop"));
}

TEST(TitleLoop, EscapeActsOnlyDuringTheTitlesFades) {
    std::string folder = MakeTestFolder("title-escape");
    CopySampleData(folder);
    // The fade-in is over after frame 53, so this press falls in ordinary title frames, while the
    // one at frame 30 below falls inside the fade.
    GameRun frames = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) + "key escape 60 62\nlimit 120\n");
    EXPECT_EQ(frames.exitCode, 3) << "ignored in title frames";
    GameRun fade = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) + "key escape 30\nlimit 120\n");
    EXPECT_EQ(fade.exitCode, 0);
}

TEST(TitleLoop, AFirstRunThroughTheMenusIntoStageOneCreatesTheDefaultSave) {
    std::string folder = MakeTestFolder("title-first-run");
    CopySampleData(folder);
    GameRun run = RunGameScript(folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) + "limit 60\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_EQ(ReadFileBytes(folder + "/save.dat"), DEFAULT_BYTES);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << "a store left " << entry.path().filename();
    EXPECT_TRUE(LogHas(run, "play data/bgm/title.mp3 loop"));
    EXPECT_TRUE(LogHas(run, "play data/bgm/stage1.mp3 loop"));
}

TEST(TitleLoop, ASaveWithEveryStageReachedStartsTheLastStage) {
    std::string folder = MakeTestFolder("title-stage-twenty");
    CopySampleData(folder);
    Bytes crafted = DEFAULT_BYTES;
    crafted[10] = 20;
    WriteFile(folder + "/save.dat", crafted);
    // The same keys as for stage 1: "つづきから" opens on the highest stage.
    GameRun run =
        RunGameScript(folder, ThroughTitle(std::string(KEYBOARD_WINDOWED) + "shot 200 intro.png\nlimit 200\n"));
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_TRUE(LogHas(run, "play data/bgm/stage4.mp3 loop"));
    EXPECT_FALSE(LogHas(run, "play data/bgm/stage1.mp3 loop"));
    EXPECT_EQ(ReadFileBytes(folder + "/save.dat"), crafted);
}

TEST(TitleLoop, QuittingFromTheMenuLeavesTheSaveAsItWas) {
    std::string folder = MakeTestFolder("title-quit");
    CopySampleData(folder);
    Bytes crafted = DEFAULT_BYTES;
    crafted[10] = 7;
    crafted[19] = 0;
    WriteFile(folder + "/save.dat", crafted);
    // Options: music on again (not stored), back, then "おしまい".
    GameRun run = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) +
                                            "key down 60\nkey down 62\nkey return 64\nkey return 66\n"
                                            "key down 68\nkey down 70\nkey down 72\nkey return 74\n"
                                            "key down 76\nkey return 78\nlimit 200\n");
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(LogHas(run, "play data/bgm/title.mp3 loop"));
    EXPECT_EQ(ReadFileBytes(folder + "/save.dat"), crafted);
}

TEST(TitleLoop, HowToPlayAsksForTheReadmeWithoutStartingAnything) {
    std::string folder = MakeTestFolder("title-readme");
    CopySampleData(folder);
    GameRun run = RunGameScript(folder, std::string(KEYBOARD_WINDOWED) + "key down 60\nkey return 62\nlimit 80\n");
    // Opening the readme must not end the game: it runs on to the limit.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(LogHas(run, "open " + (fs::path(folder) / "readme.txt").string()));
}

}  // namespace
