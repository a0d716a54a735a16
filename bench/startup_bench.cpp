// Start-up time: from process start to the first frame of the first stage,
// with the full sample data, the way RunGame does it but without the two
// questions (a player's answer is not start-up work). Headless unless a
// display is there and --window is given.
//
//   build/bench/startup_bench [--window]     (run from anywhere; it enters the run folder)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/loading_screen.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/stage_loader.h"

using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

int main(int argc, char** argv) {
    Clock::time_point start = Clock::now();
    bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    if (chdir(TEST_RUN_DIR) != 0) return 1;
    if (!window && !platform::test::BeginHeadless("")) return 1;

    SetGraphMode(640, 480, 32, 60);
    SetMainWindowText(GAME_TITLE);
    ChangeWindowMode(TRUE);
    SetWindowVisibleFlag(FALSE);
    if (DxLib_Init() == -1) {
        std::fprintf(stderr, "startup_bench: the library did not start\n");
        return 1;
    }
    SetWindowVisibleFlag(TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    double initMs = Ms(start);
    CreateFonts();
    OpenDataArchive();
    int splash = LoadGraph(L"data/texture/nurupeko.png", TRUE);
    int wait = LoadGraph(L"data/texture/wait.png", TRUE);
    double fontsMs = Ms(start);

    SetUseASyncLoadFlag(TRUE);
    LoadTextures();
    LoadSounds();
    SetUseASyncLoadFlag(FALSE);
    RunLoadingScreen(splash, wait);
    double loadedMs = Ms(start);

    hammerVoice2 = DuplicateSoundMem(soundHandles[SOUND_HAMMER]);
    for (int i = 0; i < BGM_COUNT; i++) ChangeVolumeSoundMem(BGM_VOLUME, bgmHandles[i]);
    magicBallGraph = DerivationGraph(416, 0, 96, 96, textureHandles[TEX_BOSS4]);
    LoadStage(1);
    ResetPlayState(false);
    RunPlayFrame();
    double firstFrameMs = Ms(start);

    std::printf("%s: library %.1f ms, fonts and splash %.1f ms, all assets loaded %.1f ms, first play frame %.1f ms\n",
                window ? "window" : "headless", initMs, fontsMs, loadedMs, firstFrameMs);
    InitGraph();
    InitSoundMem();
    DxLib_End();
    return 0;
}
