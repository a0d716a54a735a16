// Start-up time: from the start of main to the flip of the first title frame
// over the demo, the loading screen drawn and save.dat loaded, with the full sample data, the way RunGame does it but
// without the two questions (a player's answer is not start-up work). Headless unless
// --window is given (and a display is there).
//
// With --play S it then plays the busiest stage of the normal difficulty for S
// seconds with its music, paced as the game paces itself, and reports the
// frame rate of every 60-frame window, the CPU time the process took, and its
// resident memory (VmRSS) and peak (VmHWM) at the end.
//
// With --idle S it starts nothing and reports the floor under that CPU figure:
// a process that only wakes as the paced play must, once a frame and once for
// each of the mixer's buffers, for S seconds. On a virtual machine a wake-up
// alone can cost tens of microseconds.
//
//   build-bench/bench/startup_bench [--window] [--play S]
//   build-bench/bench/startup_bench --idle S
//   (run from anywhere; it enters the run folder)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/busiest_stage.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/frame_timing.h"
#include "shell/loading_screen.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "stage/assets.h"
#include "stage/enemies.h"
#include "stage/pickups.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

static double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A "VmRSS:" style line of /proc/self/status, in kB.
static long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

static void Play(double seconds) {
    int stage = BusiestStage();
    currentStage[DIFFICULTY_NORMAL] = static_cast<int8_t>(stage);
    StartStage(stage, false);  // as the stage loop starts it: no boss left from the last stage loaded
    stageRunning = 1;          // past the intro banner: everything moves
    PlaySoundMem(bgmHandles[stageHasBoss ? BGM_BOSS : stageBgmWorld], DX_PLAYTYPE_LOOP, TRUE);
    std::vector<float> windows;
    const double cpuStart = CpuSeconds();
    const Clock::time_point start = Clock::now();
    while (Ms(start) < seconds * 1000.0) {
        if (RunPlayFrame() != PLAY_CONTINUE) {
            StartStage(stage, false);
            stageRunning = 1;
        }
        // A window has just been measured when the next frame would be its first.
        if (fpsFrameCount == FPS_WINDOW) windows.push_back(-1.0f);
        if (!windows.empty() && windows.back() < 0 && fpsFrameCount == 1) windows.back() = fpsValue;
    }
    const double wall = Ms(start) / 1000.0;
    const double cpu = CpuSeconds() - cpuStart;
    // The first window began before play and the last may be unfinished.
    std::vector<float> measured;
    for (size_t i = 1; i < windows.size(); i++)
        if (windows[i] > 0) measured.push_back(windows[i]);
    int within = 0;
    double sum = 0, low = 1e9, high = 0;
    for (float fps : measured) {
        within += std::fabs(fps - 60.0f) <= 0.1f;
        sum += fps;
        low = std::min<double>(low, fps);
        high = std::max<double>(high, fps);
    }
    std::printf(
        "play stage %d: %zu windows, %d within 60.00 +- 0.1, mean %.2f, lowest %.2f, highest %.2f; "
        "cpu %.2f %% of a core; VmRSS %ld kB, VmHWM %ld kB\n",
        stage, measured.size(), within, measured.empty() ? 0.0 : sum / measured.size(), measured.empty() ? 0.0 : low,
        high, 100.0 * cpu / wall, StatusKb("VmRSS:"), StatusKb("VmHWM:"));
}

// Sleeps to each deadline of `period` from now on, for `seconds`.
static void WakeEvery(std::chrono::nanoseconds period, double seconds) {
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (Ms(start) < seconds * 1000.0) {
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// The mixer's thread sleeps as SDL's does; the frames are paced by the
// game's own pacing, with nothing drawn between.
static void IdleFloor(double seconds) {
    const double cpuStart = CpuSeconds();
    const Clock::time_point start = Clock::now();
    std::thread mixer(WakeEvery,
                      std::chrono::nanoseconds(1000000000LL * platform::MIXER_BUFFER_SAMPLES / platform::MIXER_RATE),
                      seconds);
    while (Ms(start) < seconds * 1000.0) {
        UpdateFpsCounter();
        WaitForNextFrame();
    }
    mixer.join();
    std::printf("idle floor: waking 60 times a second and for each mixer buffer, nothing else: cpu %.2f %% of a core\n",
                100.0 * (CpuSeconds() - cpuStart) / (Ms(start) / 1000.0));
}

int main(int argc, char** argv) {
    Clock::time_point start = Clock::now();
    bool window = false;
    double playSeconds = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--window") == 0) window = true;
        else if (std::strcmp(argv[i], "--play") == 0 && i + 1 < argc) playSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) {
            IdleFloor(std::atof(argv[++i]));
            return 0;
        }
    }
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
    platform::DeferClears(true);  // as the game runs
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

    hammerVoice2 = DuplicateSoundMem(soundHandles[4]);
    for (int i = 0; i < BGM_COUNT; i++) ChangeVolumeSoundMem(BGM_VOLUME, bgmHandles[i]);
    magicBallGraph = DerivationGraph(416, 0, 96, 96, textureHandles[33]);
    // The run folder's own save.dat, created on the first run like the game's.
    AccessSaveFile(SAVE_LOAD);
    EnterTitle();
    LoadStage(DEMO_STAGE);
    ResetPlayState(true);
    // The frame counts from its flip, when it is on the screen: the game's
    // pacing then sleeps out the rest of the frame's slot before it returns.
    double firstFrameMs = 0;
    platform::test::SetFlipHook([&](int) { firstFrameMs = Ms(start); });
    RunTitleFrame();
    platform::test::SetFlipHook(nullptr);
    const double pacedMs = Ms(start);
    titleMode = 0;

    std::printf(
        "%s: library %.1f ms, fonts and splash %.1f ms, all assets loaded %.1f ms, first title frame %.1f ms "
        "(its pacing sleep over at %.1f ms)\n",
        window ? "window" : "headless", initMs, fontsMs, loadedMs, firstFrameMs, pacedMs);
    std::fflush(stdout);
    if (playSeconds > 0) Play(playSeconds);
    InitGraph();
    InitSoundMem();
    DxLib_End();
    return 0;
}
