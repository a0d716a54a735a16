// The game on each difficulty through the real binary: the title's menus,
// then stage after stage with their bosses (and, once the route covers all
// twenty, the staff roll and the title again), left with escape. The keys
// are routes the route planner recorded by playing the game (scripts/routes
// DIFFICULTY); a change to the rules of play that makes the player stray from
// one shows here as the stage where the run stopped. Each difficulty is a test
// of its own, so they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "support/game_run.h"

namespace {

int Count(const GameRun& run, const std::string& line) {
    return static_cast<int>(std::count(run.log.begin(), run.log.end(), line));
}

struct Route {
    std::string text;
    int lastFrame = 0;  // the last frame any key line names
    int reached = 0;    // what save.dat holds when the route has been played
};

Route ReadRoute(const std::string& difficulty) {
    Route route;
    route.text = ReadWholeFile(std::string(TEST_SOURCE_DIR) + "/tests/routes/" + difficulty + ".txt");
    std::istringstream lines(route.text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command, name;
        int first = 0, end = 0;
        if (words >> command >> name >> first >> end && command == "key")
            route.lastFrame = std::max(route.lastFrame, end);
        size_t at = line.find("save.dat holds reachedStage ");
        if (line.rfind("# the route ends", 0) == 0 && at != std::string::npos)
            route.reached = std::atoi(line.c_str() + at + std::string("save.dat holds reachedStage ").size());
    }
    return route;
}

struct Played {
    const char* name;  // the route's file, tests/routes/NAME.txt
    int difficulty;    // 0 easy, 1 normal, 2 hard: its byte of reachedStage in save.dat
};

void PrintTo(const Played& played, std::ostream* out) { *out << played.name; }

class Playthrough : public ::testing::TestWithParam<Played> {};

TEST_P(Playthrough, TheRecordedRouteClearsItsStagesAndEndsOnEscape) {
    const Played& played = GetParam();
    const Route route = ReadRoute(played.name);
    ASSERT_GT(route.lastFrame, 1000);
    ASSERT_GE(route.reached, 2) << "the route says how far it goes";

    const std::string folder = MakeTestFolder(std::string("playthrough-") + played.name);
    CopySampleData(folder);
    // Escape is the route's last key: a run that strays ends at the limit.
    GameRun run = RunGameScript(folder, route.text + "limit " + std::to_string(route.lastFrame + 600) + "\n");

    const std::string save = ReadWholeFile(folder + "/save.dat");
    ASSERT_EQ(save.size(), 23u);
    const int reached = static_cast<uint8_t>(save[10 + played.difficulty]);
    EXPECT_EQ(reached, route.reached) << "the run stopped in stage " << reached;
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // Each world's tune for the worlds it reached, the boss tune once per boss
    // (a continue in a fight goes on with the boss awake), and the staff
    // roll's after stage 20.
    const int stagesCleared = std::min(route.reached, 21) - 1;
    for (int world = 1; world <= 4; ++world)
        EXPECT_EQ(Count(run, "play data/bgm/stage" + std::to_string(world) + ".mp3 loop") > 0,
                  route.reached > (world - 1) * 5)
            << world;
    EXPECT_EQ(Count(run, "play data/bgm/boss.mp3 loop"), stagesCleared / 5);
    EXPECT_EQ(Count(run, "play data/bgm/staffcredit.mp3 back"), route.reached == 21 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, Playthrough,
                         ::testing::Values(Played{"easy", 0}, Played{"normal", 1}, Played{"hard", 2}),
                         [](const ::testing::TestParamInfo<Played>& info) { return std::string(info.param.name); });

}  // namespace
