// The first play frame of every sample stage shows its own background: the
// frame is held against the background drawn alone, over the stage table's
// background column. With NURUPEKO_STAGE_SHOTS=dir the frames are also kept
// as PNG files for a person to look at.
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
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

namespace {

class StagePictures : public testing::Test {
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

TEST_F(StagePictures, EveryStageOpensOnItsOwnBackground) {
    const char* shots = std::getenv("NURUPEKO_STAGE_SHOTS");
    difficulty = DIFFICULTY_NORMAL;
    bgmEnabled = seEnabled = 0;
    for (int stage = 1; stage <= STAGE_COUNT; stage++) {
        std::string script;
        if (shots) script = "shot 1 " + std::string(shots) + "/stage-" + std::to_string(stage) + ".png\n";
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        LoadStage(stage);
        ResetPlayState(false);
        RunPlayFrame();
        std::vector<uint32_t> frame(platform::backBuffer, platform::backBuffer + 640 * 480);
        ASSERT_EQ(backgroundIndex, stageDefinitions[stage].backgroundIndex) << stage;
        // The picture each background index stands for; 0 shows the cleared screen.
        const int pictures[10] = {-1, TEX_BG_00, TEX_BG_01, TEX_BG_02, TEX_BG_03, TEX_BG_04,
                                  TEX_BG_05, TEX_BG_06, TEX_BG_07, TEX_BG_08};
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

}  // namespace
