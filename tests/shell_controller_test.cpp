// Through the real game with a controller: button 8 pauses and resumes,
// button 5 leaves the pause screen for the title, the continue prompt takes
// left, right and button 1, button 2 goes back from the stage select; and the
// staff roll, sped up by button 1, fades its music out from 160 to 1.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_decode.h"
#include "support/game_run.h"
#include "support/map_fixture.h"

namespace {

// The controller chosen, in a window; no keyboard key is read but escape.
const char* const CONTROLLER_WINDOWED = "joypads 1\nanswer no\nanswer no\n";
// Button 1 in the title's fade-in: "ゲームスタート", "やさしい", "つづきから" and
// the stage the select opens on; play begins in frame 417.
const char* const TITLE_BY_PAD = "pad 0x10 2\npad 0x10 4\npad 0x10 6\npad 0x10 8\n";

bool SamePicture(const platform::DecodedPng& a, const platform::DecodedPng& b) { return a.pixels == b.pixels; }

int CyanPixels(const platform::DecodedPng& png, int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) n += (png.pixels[y * 640 + x] & 0xFFFFFF) == 0x00FFFF;
    return n;
}

int Count(const GameRun& run, const std::string& line) {
    int n = 0;
    for (const std::string& seen : run.log) n += seen == line;
    return n;
}

TEST(Controller, Button8PausesAndResumesAndButton5LeavesForTheTitle) {
    std::string folder = MakeTestFolder("controller-pause");
    WriteAlteredArchive(folder, {}, "map/map111.fmf", GrassStage().Bytes());
    // Right held throughout; button 8 in frames 450 (pause), 480 (resume) and
    // 510 (pause), button 5 in 530. Tab and T on the keyboard are not read.
    GameRun run = RunGameScript(folder, std::string(CONTROLLER_WINDOWED) + TITLE_BY_PAD +
                                            "pad 0x4 417 449\npad 0x804 450\npad 0x4 451 479\npad 0x804 480\n"
                                            "pad 0x4 481 509\npad 0x804 510\npad 0x4 511 529\npad 0x104 530\n"
                                            "key tab 460\nkey t 465\n"
                                            "shot 449 playing.png\nshot 455 paused.png\nshot 470 still.png\n"
                                            "shot 490 resumed.png\nshot 500 walked.png\nlimit 650\n");
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_FALSE(SamePicture(Shot(run, "playing.png"), Shot(run, "paused.png")));
    EXPECT_TRUE(SamePicture(Shot(run, "paused.png"), Shot(run, "still.png")));
    EXPECT_FALSE(SamePicture(Shot(run, "resumed.png"), Shot(run, "walked.png")));
    // The three presses of button 8 and button 5 each sound once in the stage,
    // and the title comes back.
    size_t stage = 0;
    while (stage < run.log.size() && run.log[stage] != "play data/bgm/stage1.mp3 loop") stage++;
    ASSERT_LT(stage, run.log.size());
    std::vector<std::string> after;
    for (size_t i = stage + 1; i < run.log.size(); i++) {
        if (run.log[i].rfind("play ", 0) == 0) after.push_back(run.log[i]);
    }
    const std::string select = "play data/sound/select2.mp3 back";
    EXPECT_EQ(after, (std::vector<std::string>{select, select, select, select, "play data/bgm/title.mp3 loop"}));
}

TEST(Controller, TheContinuePromptTakesLeftRightAndButton1) {
    std::string folder = MakeTestFolder("controller-continue");
    WriteAlteredArchive(folder, {}, "map/map111.fmf", PoisonStage().Bytes());
    // The first prompt shows from frame 990: right, left, then button 1 on
    // はい; the second from 1710: right, then button 1 on いいえ.
    GameRun run = RunGameScript(folder, std::string(CONTROLLER_WINDOWED) + TITLE_BY_PAD +
                                            "pad 0x4 1000 1009\npad 0x2 1020 1029\npad 0x10 1040\n"
                                            "pad 0x4 1720 1729\npad 0x10 1740\n"
                                            "shot 1010 no.png\nshot 1030 yes.png\nlimit 1900\n");
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    platform::DecodedPng no = Shot(run, "no.png"), yes = Shot(run, "yes.png");
    EXPECT_GT(CyanPixels(no, 384, 360, 100, 40), 50);
    EXPECT_EQ(CyanPixels(no, 192, 360, 60, 40), 0);
    EXPECT_GT(CyanPixels(yes, 192, 360, 60, 40), 50);
    EXPECT_EQ(CyanPixels(yes, 384, 360, 100, 40), 0);
    // はい gave six lives more (twelve lost in all), いいえ went to the title.
    EXPECT_EQ(Count(run, "play data/sound/statusdown.mp3 back"), 12);
    EXPECT_EQ(Count(run, "play data/sound/select1.mp3 back"), 3);
    EXPECT_EQ(Count(run, "play data/sound/select2.mp3 back"), 4 + 1);
    EXPECT_EQ(Count(run, "play data/bgm/title.mp3 loop"), 2);
}

TEST(Controller, Button2GoesBackFromTheStageSelect) {
    // Back from the list to 「つづきから」 and 「はじめから」, down to the latter
    // and button 1: with nothing to lose the first stage starts at once. Had
    // Back done nothing, down and button 1 would ask for stage 2, refused.
    std::string folder = MakeTestFolder("controller-back");
    CopySampleData(folder);
    GameRun run = RunGameScript(folder, std::string(CONTROLLER_WINDOWED) +
                                            "pad 0x10 2\npad 0x10 4\npad 0x10 6\npad 0x20 8\npad 0x1 10\n"
                                            "pad 0x10 12\nlimit 200\n");
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    EXPECT_EQ(Count(run, "play data/bgm/stage1.mp3 loop"), 1);
}

TEST(StaffRoll, ItsMusicFadesFrom160To1AfterTheLastStage) {
    // The last stage on easy reached, its map a short walk to the goal; button
    // 1 held through the roll speeds it up.
    std::string folder = MakeTestFolder("staff-roll-fade");
    FixtureMap map = GrassStage();
    map.Set(1, 5, 12, 21);
    WriteAlteredArchive(folder, {}, "map/map145.fmf", map.Bytes());
    const std::vector<uint8_t> save = {'S', 'A', 'V', 'E', 'N', 'P', 'K', '0', 0x20, 0x01, 20, 1,
                                       1,   6,   6,   6,   0,   0,   0,   1,   1,    0,    0};
    std::ofstream(folder + "/save.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));
    GameRun run = RunGameScript(folder, std::string(CONTROLLER_WINDOWED) + TITLE_BY_PAD + "pad 0x4 417 460\n" +
                                            "pad 0x10 470 1800\nlimit 1900\n");
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    const std::string roll = "data/bgm/staffcredit.mp3";
    size_t play = 0;
    while (play < run.log.size() && run.log[play] != "play " + roll + " back") play++;
    ASSERT_LT(play, run.log.size());
    ASSERT_GT(play, 0u);
    EXPECT_EQ(run.log[play - 1], "volume " + roll + " 160");  // set before it starts
    // Then 160, 159, ... 1 in the roll's last frames, and stopped (the title
    // stops every tune once more after it).
    std::vector<std::string> seen, expected;
    for (size_t i = play + 1; i < run.log.size() && (seen.empty() || seen.back() != "stop " + roll); i++) {
        if (run.log[i].rfind("volume " + roll, 0) == 0 || run.log[i] == "stop " + roll) seen.push_back(run.log[i]);
    }
    for (int volume = 160; volume >= 1; volume--) expected.push_back("volume " + roll + " " + std::to_string(volume));
    expected.push_back("stop " + roll);
    EXPECT_EQ(seen, expected);
    const std::string saved = ReadWholeFile(folder + "/save.dat");
    ASSERT_EQ(saved.size(), 23u);
    EXPECT_EQ(static_cast<uint8_t>(saved[10]), 21);
}

}  // namespace
