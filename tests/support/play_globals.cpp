#include "support/play_globals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"

void ResetPlayGlobals() {
    // The stage start's own resets, then a running frame and what a stage
    // start leaves to the loader or to what ran before.
    ResetSceneForStage(false);
    ResetStageAfterLoad(false);
    stageRunning = 1;
    titleMode = 0;
    paused = 0;
    inputDevice = INPUT_KEYBOARD;
    padState = 0;
    seEnabled = 0;
    bgmEnabled = 0;
    fpsShown = 0;
    difficulty = DIFFICULTY_NORMAL;
    for (int8_t& life : lifePerDifficulty) life = DEFAULT_LIFE;

    std::memset(tileMap, 0, sizeof tileMap);
    mapWidth = 40;
    mapHeight = 20;
    stageGimmick = GIMMICK_NONE;
    stageHasBoss = 0;
    goalPresent = 0;
    goalX = goalY = 0;
    boss1Active = boss2Active = boss3Active = boss4Active = 0;
    scrollX = scrollY = 0.0f;
    windForce = 0.0f;
    areaBackgroundIndex = 0;

    playerX = playerY = 0.0f;
    playerAirborne = 0;
    jumpLatch = 0;
    escapeKeyWasDown = 0;
    pipeWarpRequest = 0;
    pipeDestX = pipeDestY = 0.0f;
    lastLandX = lastLandY = 0.0f;

    switchAActive = switchATimer = switchBActive = switchBTimer = switchCActive = switchCTimer = 0;
    starSwitchTimer = 0;
    switchDuration = starSwitchDuration = 0;
}

namespace {
// Filled by the sink that LoadLoggedSounds installs; it stays empty until that has run.
std::vector<std::string> soundLog;
}

void LoadLoggedSounds(const std::string& testName, const std::vector<archive::Entry>& more) {
    std::vector<archive::Entry> entries = more;
    auto add = [&entries](const wchar_t* file) {
        std::wstring wide(file);
        // Skips the five characters of "data/": "data/sound/jump.mp3" is stored as
        // "sound/jump.mp3". Characters are narrowed one by one, which keeps plain ASCII names
        // intact.
        std::string name(wide.begin() + 5, wide.end());  // below "data/"
        entries.push_back({name, std::vector<uint8_t>(name.begin(), name.end())});
    };
    for (const wchar_t* file : soundFiles) add(file);
    for (const wchar_t* file : bgmFiles) add(file);
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    // The process id keeps test processes running side by side from writing the same file.
    std::string path = testing::TempDir() + testName + "-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, entries, key, &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    SetDXArchiveKeyString(std::wstring(key.begin(), key.end()).c_str());
    for (int i = 0; i < SOUND_COUNT; i++) {
        // Handle i belongs to file i, the order in which the game's code indexes them, and a
        // failed load stops the setup at once.
        soundHandles[i] = LoadSoundMem(soundFiles[i], soundVoices[i]);
        ASSERT_NE(soundHandles[i], -1) << i;
    }
    for (int i = 0; i < BGM_COUNT; i++) {
        bgmHandles[i] = LoadSoundMem(bgmFiles[i], 1);
        ASSERT_NE(bgmHandles[i], -1) << i;
    }
    // Installed after the loading, so nothing logged while loading ends up in the list; other
    // lines are discarded.
    platform::test::SetLogSink([](const std::string& line) {
        if (line.rfind("play ", 0) == 0 || line.rfind("stop ", 0) == 0) soundLog.push_back(line);
    });
}

// This is the live list, not a copy: it grows with later sounds and is emptied by ClearSoundLog.
const std::vector<std::string>& SoundLog() { return soundLog; }
void ClearSoundLog() { soundLog.clear(); }
// The whole line must match, so "play data/sound/jump.mp3" does not count a line that ends in "
// back".
int SoundLogCount(const std::string& line) {
    return static_cast<int>(std::count(soundLog.begin(), soundLog.end(), line));
}

// The code sits in the green byte, so a drawn pixel tells which tile it came from: code 37 (0x25)
// gives 0x402511. Codes above 255 would spill into red.
uint32_t TileColour(int code) { return 0x00400000u | (static_cast<uint32_t>(code) << 8) | 0x11u; }

void LoadColouredTiles() {
    std::vector<uint32_t> sheet(512 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 512; x++) sheet[y * 512 + x] = 0xFF000000u | TileColour((y / 32) * 16 + x / 32);
    int sheetGraph = platform::test::LoadGraphFromPixels(512, 480, sheet.data());
    for (int k = 0; k < TILE_CELLS; k++)
        tileGraph[k] = DerivationGraph((k % 16) * 32, (k / 16) * 32, 32, 32, sheetGraph);
}

int LoadPlainGraph(int width, int height, uint32_t colour) {
    // The top byte is forced to full alpha, so `colour` needs only its red, green and blue parts.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF000000u | colour);
    return platform::test::LoadGraphFromPixels(width, height, pixels.data());
}
