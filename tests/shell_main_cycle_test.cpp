// The main cycle over a long session: every return to the title and every
// stage start unwinds to RunGame, so the stack is as deep in the last round
// as in the first; and the demo's pickups never reach the life played with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive_format.h"
#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/title_menus.h"
#include "support/game_run.h"
#include "support/map_fixture.h"

namespace {

// The sample data with the demo and stage 1 replaced by a small map whose
// player starts inside the goal box: every round is a quick clear.
void WriteQuickClearArchive(const std::string& folder) {
    FixtureMap map(40, 15);
    map.Set(1, 20, 12, 21);
    map.Set(1, 21, 12, 31);
    for (int column = 0; column < 40; column++) map.Set(0, column, 13, 1);
    archive::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(std::string(TEST_RUN_DIR) + "/data.bin", ArchiveKey(), &error)) << error;
    std::vector<archive::Entry> entries;
    for (const std::string& name : reader.Names()) {
        archive::Entry entry{name, {}};
        if (name == "map/demomap.fmf" || name == "map/map111.fmf") entry.data = map.Bytes();
        else ASSERT_TRUE(reader.Read(name, entry.data));
        entries.push_back(std::move(entry));
    }
    ASSERT_TRUE(archive::Write(folder + "/data.bin", entries, ArchiveKey(), &error)) << error;
}

// A round costs a few hundred frames: the suite runs a dozen, a soak run sets
// NURUPEKO_SOAK_ROUNDS=200. Nested calls would deepen every round, the second
// already.
constexpr int MAX_ROUNDS = 1000;
int rounds = 12;
int round = 0;
uintptr_t deepest[MAX_ROUNDS + 1], shallowest[MAX_ROUNDS + 1];

// Seen at every flip: the title is left for stage 1 as a replay as soon as it
// shows, so the clear leads back to the title; the depth of the stack is kept
// per round.
void OnFlip(int) {
    // The frame address, not a local's: the sanitizer may move locals off the stack.
    uintptr_t depth = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (titleMode == 1 && menuScreen >= 0) {
        if (round == rounds) {
            // The same range of depths in the last full round as in the first.
            bool same = deepest[1] == deepest[rounds - 1] && shallowest[1] == shallowest[rounds - 1];
            std::fprintf(stderr, "round 1: %zx..%zx, round %d: %zx..%zx\n", static_cast<size_t>(deepest[1]),
                         static_cast<size_t>(shallowest[1]), rounds - 1, static_cast<size_t>(deepest[rounds - 1]),
                         static_cast<size_t>(shallowest[rounds - 1]));
            _exit(same ? 0 : 1);
        }
        round++;
        deepest[round] = shallowest[round] = depth;
        difficulty = DIFFICULTY_EASY;
        currentStage[0] = 1;
        replayMode = 1;
        menuScreen = MENU_LEAVE_TITLE;
    }
    if (depth < deepest[round]) deepest[round] = depth;
    if (depth > shallowest[round]) shallowest[round] = depth;
}

TEST(MainCycle, TitleReturnsAndStageStartsKeepTheStackAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* soak = std::getenv("NURUPEKO_SOAK_ROUNDS")) rounds = std::clamp(std::atoi(soak), 3, MAX_ROUNDS);
    std::string folder = MakeTestFolder("main-cycle");
    WriteQuickClearArchive(folder);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    EXPECT_EXIT(
        {
            platform::test::BeginHeadless("answer yes\nanswer no\n");
            platform::test::SetFlipHook(OnFlip);
            RunGame(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
            _exit(2);
        },
        testing::ExitedWithCode(0), "round 1");
    ASSERT_EQ(chdir(TEST_BINARY_DIR), 0);
}

}  // namespace
