// The shell walkers' contacts with each other: the pass that visits only the
// walkers that can touch gives what a pass over every slot gives, in the same
// order, on random tables of walkers that move between the passes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "stage/enemies.h"
#include "stage/shell_walker.h"
#include "support/enemy_fixture.h"

namespace {

struct Outcome {
    std::vector<int> velX, hitCount;
    bool operator==(const Outcome&) const = default;
};

Outcome Current() {
    return {std::vector<int>(enemy3VelX, enemy3VelX + enemy3Count),
            std::vector<int>(enemy3HitCount, enemy3HitCount + enemy3Count)};
}

void Restore(const Outcome& o) {
    std::copy(o.velX.begin(), o.velX.end(), enemy3VelX);
    std::copy(o.hitCount.begin(), o.hitCount.end(), enemy3HitCount);
}

TEST(ShellWalkerContacts, OnlyThePairsThatCannotTouchAreSkippedAndTheOrderIsKept) {
    std::mt19937 random(2026);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int states[] = {0, 0, 4, 5, 5, 6};
    int contactsSeen = 0;
    for (int table = 0; table < 300; table++) {
        SCOPED_TRACE(table);
        // Crowded: even positions a few columns apart, so walkers meet 24 to
        // 30 and exactly 32 pixels apart; some are far off, in columns that
        // share a list with the crowd's, and some left of the map.
        enemy3Count = pick(1, 200);
        const int spread = pick(2, 40) * 32;
        for (int i = 0; i < enemy3Count; i++) {
            int far = pick(0, 9) == 0 ? pick(-3, 3) * 2048 * 32 : 0;
            enemy3X[i] = far + 2 * pick(-spread / 2, spread / 2);
            enemy3Y[i] = 8 * pick(0, 10);
            enemy3State[i] = states[pick(0, 5)];
            enemy3Alive[i] = pick(0, 7) == 0 ? -1 : 1;
            enemy3VelX[i] = 2 * pick(-2, 2);
            enemy3HitCount[i] = pick(0, 11);
        }
        IndexShellWalkers();
        for (int i = 0; i < enemy3Count; i++) {
            // Each walker moves before its own contacts, now and then across
            // columns and far, as a wall's push or a fall off the map moves it.
            int step = pick(0, 4) == 0 ? pick(-3, 3) * 40 : 2 * pick(-2, 2);
            enemy3X[i] += step;
            enemy3Y[i] += 2 * pick(0, 1);
            ShellWalkerMoved(i);
            if (enemy3Alive[i] != 1) continue;
            const Outcome before = Current();
            for (int a = 0; a < enemy3Count; a++) ShellWalkerContact(i, a);
            const Outcome everySlot = Current();
            Restore(before);
            ContactsWithNearbyWalkers(i);
            ASSERT_EQ(Current(), everySlot) << "walker " << i;
            contactsSeen += everySlot != before;
        }
    }
    // The tables are crowded enough to mean something.
    EXPECT_GT(contactsSeen, 1000);
}

class ShellWalkerFrames : public EnemyWorld {};

TEST_F(ShellWalkerFrames, AShellThatSlidesIntoTheNextColumnMeetsALaterSlotThereInTheSameFrame) {
    // The sliding shell moves from x 60 to 64, into the next column; the
    // resting shell 32 pixels to its right, in the column after, is struck
    // in this frame's contacts, as a pass over every slot finds it.
    enemy3Count = 2;
    const int x[] = {60, 96}, state[] = {5, 4}, velX[] = {4, 0};
    for (int i = 0; i < 2; i++) {
        enemy3X[i] = x[i];
        enemy3Y[i] = 100;
        enemy3State[i] = state[i];
        enemy3VelX[i] = velX[i];
        enemy3Alive[i] = 1;
        enemy3HitCount[i] = 0;
    }
    UpdateShellWalkers();
    EXPECT_EQ(enemy3X[0], 64);
    EXPECT_EQ(enemy3State[1], 6) << "the resting shell breaks";
}

}  // namespace
