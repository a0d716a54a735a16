// Frame sums: a checksum of every picture the game shows, one line per
// frame, so that two builds can be compared frame by frame (a change meant
// to draw faster must not change a pixel: diff the two outputs).
//
//   frame_sums game SCRIPT           the whole game through its main cycle,
//                                    driven by a script of the scripted mode
//   frame_sums play FRAMES [SEED]    every sample map on every difficulty and
//                                    the demo map, FRAMES frames each of random
//                                    input (the soak's), started again when
//                                    a stage ends
//
// It runs in a scratch folder with the data.bin of this build's run folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "tools/random_input.h"

namespace {

std::string label = "game";
long long shown = 0;

uint64_t PictureSum() {
    // Four lanes of multiply and rotate: quick, and any changed pixel changes the sum.
    const uint64_t* words = reinterpret_cast<const uint64_t*>(platform::backBuffer);
    constexpr size_t PICTURE_BYTES = sizeof platform::backBuffer;
    const size_t count = PICTURE_BYTES / sizeof(uint64_t);
    uint64_t lane[4] = {1, 2, 3, 4};
    for (size_t i = 0; i < count; i += 4)
        for (int k = 0; k < 4; ++k) {
            lane[k] = (lane[k] ^ words[i + k]) * 0x9E3779B97F4A7C15ull;
            lane[k] = lane[k] << 29 | lane[k] >> 35;
        }
    return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
}

void SumFrame(int frame) {
    std::printf("%s %d %016llx\n", label.c_str(), frame, static_cast<unsigned long long>(PictureSum()));
    ++shown;
}

bool StartData() {
    platform::test::SetSoundDeviceAbsent(true);
    if (!platform::test::BeginHeadless("") || DxLib_Init() == -1) return false;
    platform::DeferClears(true);  // as the game draws
    CreateFonts();
    OpenDataArchive();
    LoadTextures();
    LoadSounds();
    while (GetASyncLoadNum() > 0) ScreenFlip();
    AccessSaveFile(SAVE_LOAD);
    return true;
}

int PlayEveryMap(int frames, unsigned seed) {
    if (!StartData()) return 2;
    platform::test::SetFlipHook(SumFrame);
    std::mt19937 random(seed);
    for (int d = 0; d < DIFFICULTY_COUNT; ++d) {
        difficulty = static_cast<Difficulty>(d);
        for (int stage = d == 0 ? DEMO_STAGE : 1; stage <= STAGE_COUNT; ++stage) {
            if (stage == 0) continue;
            label = std::to_string(d) + "/" + std::to_string(stage);
            platform::test::BeginHeadless(RandomInput(random, frames));
            lifePerDifficulty[difficulty] = DEFAULT_LIFE;
            for (int played = 0; played < frames;) {
                paused = 0;
                boss1Active = boss2Active = boss3Active = boss4Active = 0;
                stageHasBoss = 0;
                stageGimmick = GIMMICK_NONE;
                if (stage != DEMO_STAGE) currentStage[difficulty] = static_cast<int8_t>(stage);
                LoadStage(stage);
                ResetPlayState(false);
                while (played < frames) {
                    ++played;
                    if (RunPlayFrame() != PLAY_CONTINUE) break;
                }
            }
        }
    }
    return 0;
}

int PlayGame(const char* scriptPath) {
    std::ifstream file(scriptPath);
    if (!file) return 2;
    std::stringstream text;
    text << file.rdbuf();
    platform::test::SetSoundDeviceAbsent(true);
    if (!platform::test::BeginHeadless(text.str())) return 2;
    platform::DeferClears(true);
    platform::test::SetFlipHook(SumFrame);
    return RunGame(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
}

}  // namespace

int main(int argc, char** argv) {
    const bool game = argc == 3 && std::strcmp(argv[1], "game") == 0;
    const bool play = (argc == 3 || argc == 4) && std::strcmp(argv[1], "play") == 0;
    if (!game && !play) {
        std::fprintf(stderr, "usage: frame_sums game SCRIPT | frame_sums play FRAMES [SEED]\n");
        return 2;
    }
    const std::string script = game ? std::filesystem::absolute(argv[2]).string() : "";
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nurupeko-frame-sums-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(FRAME_SUMS_RUN_DIR) + "/data.bin", folder / "data.bin");
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::fflush(stdout);
        std::fprintf(stderr, "frame_sums: %lld frames\n", shown);
        std::error_code ignored;
        std::filesystem::path here = std::filesystem::current_path(ignored);
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        if (here.filename().string().rfind("nurupeko-frame-sums-", 0) == 0) std::filesystem::remove_all(here, ignored);
    });
    const int result =
        game ? PlayGame(script.c_str()) : PlayEveryMap(std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 17);
    return result;
}
