// The main of every test program: GoogleTest's, then the platform shut down
// after the last test, so that leak detection sees only what was really
// lost, not the fonts and pictures the tests left open for the next one.
#include <gtest/gtest.h>

#include "platform/internal.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    DxLib_End();
    platform::TextShutdown();
    return result;
}
