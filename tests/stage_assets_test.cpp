// The asset tables filled from the sample data, and their release at the
// normal exit.
#include <gtest/gtest.h>

#include <unistd.h>
#include <set>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "stage/assets.h"

namespace {

// Fixture that prepares what asset loading needs, in an order that matters. The working directory
// comes first because the asset paths are relative, then the headless platform, then DxLib_Init,
// and the archive is opened last, so each test can load straight away.
class Assets : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(TEST_RUN_DIR), 0);
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ASSERT_EQ(DxLib_Init(), 0);
        OpenDataArchive();
    }
};

TEST_F(Assets, EverySlotHoldsItsFileAndTheEmptySlotsStayEmpty) {
    // With the flag on, DxLib load calls return a handle at once and finish in the background. The
    // checks up to the wait loop below therefore cover handle numbers and file names only, not
    // finished loads.
    SetUseASyncLoadFlag(TRUE);
    LoadTextures();
    LoadSounds();
    SetUseASyncLoadFlag(FALSE);
    const std::set<int> empty = {1, 34, 39, 45, 46, 47};
    int loaded = 0;
    for (int slot = 0; slot < TEXTURE_SLOTS; slot++) {
        if (empty.count(slot)) {
            EXPECT_EQ(textureHandles[slot], 0) << slot;
            EXPECT_EQ(textureFiles[slot], nullptr) << slot;
            continue;
        }
        loaded++;
        EXPECT_GT(textureHandles[slot], 0) << slot;
    }
    // With the six empty slots this fixes the table at 43 + 6 = 49 entries, so a new texture means
    // changing this count or the set above.
    EXPECT_EQ(loaded, 43);
    EXPECT_STREQ(textureFiles[35], L"data/texture/wind.png");
    EXPECT_STREQ(textureFiles[36], L"data/texture/heart2.png");
    EXPECT_STREQ(textureFiles[40], L"data/texture/bg_04.png");
    EXPECT_STREQ(textureFiles[48], L"data/texture/allstageclear.png");

    // Every handle finishes loading; the 240 tile cells all draw.
    while (GetASyncLoadNum() > 0) ScreenFlip();
    for (int slot = 0; slot < TEXTURE_SLOTS; slot++) {
        if (!empty.count(slot)) {
            EXPECT_EQ(CheckHandleASyncLoad(textureHandles[slot]), 0) << slot;
        }
    }
    for (int cell = 0; cell < TILE_CELLS; cell++) EXPECT_EQ(CheckHandleASyncLoad(tileGraph[cell]), 0) << cell;
    for (int i = 0; i < BGM_COUNT; i++) EXPECT_EQ(CheckHandleASyncLoad(bgmHandles[i]), 0) << i;
    for (int i = 0; i < SOUND_COUNT; i++) {
        EXPECT_EQ(CheckHandleASyncLoad(soundHandles[i]), 0) << i;
        // Water and wind have one voice: playing them again restarts them.
        EXPECT_EQ(soundVoices[i], (i == 8 || i == 9) ? 1 : 3) << i;
    }

    NormalExit();
    // One handle from each of the four tables: the same query that gave 0 before the exit must now
    // give -1.
    EXPECT_EQ(CheckHandleASyncLoad(textureHandles[0]), -1);
    EXPECT_EQ(CheckHandleASyncLoad(tileGraph[100]), -1);
    EXPECT_EQ(CheckHandleASyncLoad(bgmHandles[6]), -1);
    EXPECT_EQ(CheckHandleASyncLoad(soundHandles[14]), -1);
}

}  // namespace
