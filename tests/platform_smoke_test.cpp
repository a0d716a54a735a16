/*
 * Checks that GetColor packs red, green and blue from the high byte down, so 1, 2 and 3 give
 * 0x010203.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(PlatformSmoke, ColoursAreRgb) { EXPECT_EQ(GetColor(1, 2, 3), 0x010203u); }
