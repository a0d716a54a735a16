// The mole fought through the real game: a small arena stands in for stage 1
// of easy, the player jumps on the mole until it is beaten, and the stage
// clear follows its defeat in the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/png_decode.h"
#include "support/game_run.h"
#include "support/map_fixture.h"

namespace {

// 20 x 15 cells: two rows of ground, the mole asleep in the cell above it and
// the player starting right beside it, so it wakes at once.
std::vector<uint8_t> MoleArena() {
    FixtureMap map(20, 15);
    for (int c = 0; c < 20; c++) {
        map.Set(0, c, 13, 24);
        map.Set(0, c, 14, 24);
    }
    map.Set(1, 3, 12, 9);   // the mole
    map.Set(1, 4, 12, 31);  // the player's start
    return map.Bytes();
}

// Stage frames (ThroughTitle moves them past the title). The run is fixed by
// the script and the virtual clock: jumping in place every 40 frames, the
// player stomps the mole three times (150 hit points on easy) and it is
// defeated when it has sunk below the arena in frame 1080.
constexpr int DEFEAT_FRAME = 1080;

std::string FightScript(int limit, const std::string& shots) {
    std::string script = "answer yes\nanswer no\n";
    for (int f = 60; f < limit; f += 40) script += "key z " + std::to_string(f) + " " + std::to_string(f + 20) + "\n";
    return ThroughTitle(script + shots + "limit " + std::to_string(limit) + "\n");
}

GameRun Fight(const std::string& name, int limit, const std::string& shots = "") {
    std::string folder = MakeTestFolder(name);
    WriteAlteredArchive(folder, {}, "map/map111.fmf", MoleArena());
    return RunGameScript(folder, FightScript(limit, shots));
}

// The first log line equal to line from index from on, or -1.
int LogIndex(const GameRun& run, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < run.log.size(); i++) {
        if (run.log[i] == line) return static_cast<int>(i);
    }
    return -1;
}

uint32_t Pixel(const platform::DecodedPng& png, int x, int y) { return png.pixels[y * png.width + x] & 0xFFFFFF; }

TEST(MoleFight, StompsBeatTheMoleAndTheStageClearStartsInTheFrameOfItsDefeat) {
    const std::string bossTune = "play data/bgm/boss.mp3 loop", clearSound = "play data/sound/stageclear.mp3 back";

    GameRun before = Fight("mole-fight-before", DEFEAT_FRAME - 1);
    ASSERT_EQ(before.exitCode, 3) << before.stderrText;
    EXPECT_GE(LogIndex(before, bossTune), 0);  // woken at the start
    EXPECT_EQ(LogIndex(before, clearSound), -1);

    std::string shots = "shot " + std::to_string(DEFEAT_FRAME - 1) + " fighting.png\nshot " +
                        std::to_string(DEFEAT_FRAME) + " defeated.png\nshot " + std::to_string(DEFEAT_FRAME + 100) +
                        " banner.png\n";
    GameRun run = Fight("mole-fight", DEFEAT_FRAME + 100, shots);
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    int tune = LogIndex(run, bossTune), clear = LogIndex(run, clearSound);
    ASSERT_GE(clear, 0);
    EXPECT_LT(tune, clear);
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), clearSound), 1);
    EXPECT_GT(LogIndex(run, "stop data/bgm/boss.mp3", clear), clear);  // the clear stops the boss tune

    // The HUD draws the boss bar while the mole is in the fight, and no more
    // once it is defeated; the clear banner has come down a little later.
    platform::DecodedPng fighting = Shot(run, "fighting.png"), defeated = Shot(run, "defeated.png"),
                         banner = Shot(run, "banner.png");
    EXPECT_NE(Pixel(fighting, 400, 448), Pixel(defeated, 400, 448));
    EXPECT_EQ(Pixel(defeated, 400, 470), Pixel(banner, 400, 470));  // the ground below stays
    int changed = 0;
    for (int x = 100; x < 540; x += 4) changed += Pixel(defeated, x, 240) != Pixel(banner, x, 240);
    EXPECT_GT(changed, 10) << "no clear banner across the middle of the screen";
}

}  // namespace
