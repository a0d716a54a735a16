// A clean world for the enemy kinds' tests: an empty map, a vulnerable player
// far from everything, a running frame, no fireballs and no enemies.
#pragma once

#include <gtest/gtest.h>

class EnemyWorld : public testing::Test {
protected:
    void SetUp() override;
    // The player's life on the current difficulty.
    int Life();
    // Lays a row of solid ground (code 24) along row `row` of the map.
    void Ground(int row, int firstColumn, int lastColumn);
};
