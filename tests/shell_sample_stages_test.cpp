// The sample stages as the game meets them: every map loads on every
// difficulty without losing an object, every stage opens on its own
// background with music that exists, and the demo reaches its goal by itself.
// With NURUPEKO_STAGE_SHOTS=dir the first frames are also kept as PNG files
// for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "shell/title_menus.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/enemies.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/lifts.h"
#include "stage/pickups.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

namespace {

class SampleStages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(chdir(TEST_RUN_DIR), 0);
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ASSERT_EQ(DxLib_Init(), 0);
        CreateFonts();
        OpenDataArchive();
        LoadTextures();
        LoadSounds();
        while (GetASyncLoadNum() > 0) ScreenFlip();
    }
    static void TearDownTestSuite() { DxLib_End(); }
};

TEST_F(SampleStages, EveryStageOpensOnItsOwnBackground) {
    const char* shots = std::getenv("NURUPEKO_STAGE_SHOTS");
    difficulty = DIFFICULTY_NORMAL;
    bgmEnabled = seEnabled = 0;
    for (int stage = 1; stage <= STAGE_COUNT; stage++) {
        std::string script;
        if (shots) script = "shot 1 " + std::string(shots) + "/stage-" + std::to_string(stage) + ".png\n";
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        StartStage(stage, false);
        RunPlayFrame();
        std::vector<uint32_t> frame(platform::backBuffer, platform::backBuffer + 640 * 480);
        ASSERT_EQ(backgroundIndex, stageDefinitions[stage].backgroundIndex) << stage;
        // The picture each background index stands for; 0 shows the cleared screen.
        const int pictures[10] = {-1,        TEX_BG_00, TEX_BG_01, TEX_BG_02, TEX_BG_03,
                                  TEX_BG_04, TEX_BG_05, TEX_BG_06, TEX_BG_07, TEX_BG_08};
        ClearDrawScreen();
        int index = stageDefinitions[stage].backgroundIndex;
        if (index > 0 && index < 9) DrawGraph(0, 0, textureHandles[pictures[index]], TRUE);
        if (index == 9) {  // the rising one, where the frame drew it a step earlier
            int y = bgScrollY == 0 ? -478 : bgScrollY + 2;
            DrawGraph(0, y, textureHandles[TEX_BG_08], TRUE);
            DrawGraph(0, y + 480, textureHandles[TEX_BG_08], TRUE);
        }
        int same = 0, sampled = 0;
        for (int y = 8; y < 480; y += 16) {
            for (int x = 8; x < 640; x += 16) {
                sampled++;
                same += (frame[y * 640 + x] & 0xFFFFFF) == (platform::backBuffer[y * 640 + x] & 0xFFFFFF);
            }
        }
        // Terrain, the player and the banner cover part of it; most of the
        // picture still shows.
        EXPECT_GT(same * 3, sampled) << "stage " << stage << ": " << same << " of " << sampled;
    }
}

// How many cells of the object layer hold this code.
int ObjectsInMap(int code) {
    int count = 0;
    for (int c = 0; c < mapWidth; c++)
        for (int r = 0; r < mapHeight; r++) count += fmfBuffer[fmfLayerSize + r * mapWidth + c] == code;
    return count;
}

TEST_F(SampleStages, EveryMapLoadsOnEveryDifficultyWithoutLosingAnObject) {
    const int* enemyCounts[8] = {&enemy1Count, &enemy2Count, &enemy3Count, &enemy4Count,
                                 &enemy5Count, &enemy6Count, &enemy7Count, &enemy8Count};
    for (int d = DIFFICULTY_EASY; d <= DIFFICULTY_HARD; d++) {
        difficulty = d;
        for (int stage = DEMO_STAGE; stage <= STAGE_COUNT; stage++) {
            if (stage == 0) continue;
            StartStage(stage, false);
            for (int kind = 1; kind <= 8; kind++) {
                EXPECT_EQ(*enemyCounts[kind - 1], ObjectsInMap(kind)) << "difficulty " << d << " stage " << stage;
            }
            EXPECT_EQ(liftCount, ObjectsInMap(17) + ObjectsInMap(18) + ObjectsInMap(19) + ObjectsInMap(20))
                << "difficulty " << d << " stage " << stage;
            EXPECT_LE(liftCount, MAX_LIFTS);
            EXPECT_LE(starBlockCount, MAX_STAR_BLOCKS);
            // A stage ends at its goal flag, a boss stage with its boss's defeat.
            bool bossStage = stage > 0 && stage % 5 == 0;
            EXPECT_EQ(stageHasBoss, bossStage ? 1 : 0) << "difficulty " << d << " stage " << stage;
            if (!bossStage) {
                EXPECT_EQ(goalPresent, 1) << "difficulty " << d << " stage " << stage;
            }
        }
    }
}

TEST_F(SampleStages, EveryStageRowHasItsPictureAndItsMusic) {
    const int pictures[10] = {-1,        TEX_BG_00, TEX_BG_01, TEX_BG_02, TEX_BG_03,
                              TEX_BG_04, TEX_BG_05, TEX_BG_06, TEX_BG_07, TEX_BG_08};
    for (int stage = 1; stage <= STAGE_COUNT; stage++) {
        const StageDefinition& row = stageDefinitions[stage];
        ASSERT_GE(row.backgroundIndex, 0) << stage;
        ASSERT_LE(row.backgroundIndex, 9) << stage;
        if (row.backgroundIndex > 0) {
            EXPECT_EQ(CheckHandleASyncLoad(textureHandles[pictures[row.backgroundIndex]]), 0) << stage;
            EXPECT_GT(textureHandles[pictures[row.backgroundIndex]], 0) << stage;
        }
        ASSERT_GE(row.musicWorld, BGM_STAGE1) << stage;
        ASSERT_LE(row.musicWorld, BGM_STAGE4) << stage;
        EXPECT_GT(bgmHandles[row.musicWorld], 0) << stage;
    }
}

TEST_F(SampleStages, TheDemoReachesItsGoalByItself) {
    bgmEnabled = seEnabled = 0;
    EnterTitle();
    LoadStage(DEMO_STAGE);
    ResetPlayState(true);
    int frames = 0;
    // The demo restarts when its clear is held: a minute of play at most.
    while (RunTitleFrame() && frames < 60 * 60) frames++;
    EXPECT_EQ(clearState, CLEAR_HOLDING) << "after " << frames << " frames";
    EXPECT_LT(frames, 60 * 60);
    titleMode = 0;
}

}  // namespace
