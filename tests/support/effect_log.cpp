#include "support/effect_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/assets.h"

static std::vector<std::string> effectStarts;

void LoadLoggedEffects(const std::string& testName) { LoadLoggedEffects(testName, {}); }

void LoadLoggedEffects(const std::string& testName, const std::vector<archive::Entry>& extraEntries) {
    std::vector<archive::Entry> entries = extraEntries;
    std::vector<const wchar_t*> files(std::begin(soundFiles), std::end(soundFiles));
    files.insert(files.end(), std::begin(bgmFiles), std::end(bgmFiles));
    for (const wchar_t* file : files) {
        std::wstring wide(file);
        std::string name(wide.begin() + 5, wide.end());  // below "data/"
        entries.push_back({name, std::vector<uint8_t>(name.begin(), name.end())});
    }
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    std::string path = testing::TempDir() + testName + "-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, entries, key, &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    SetDXArchiveKeyString(std::wstring(key.begin(), key.end()).c_str());
    for (int i = 0; i < SOUND_COUNT; i++) {
        soundHandles[i] = LoadSoundMem(soundFiles[i], soundVoices[i]);
        ASSERT_NE(soundHandles[i], -1) << i;
    }
    for (int i = 0; i < BGM_COUNT; i++) {
        bgmHandles[i] = LoadSoundMem(bgmFiles[i], 1);
        ASSERT_NE(bgmHandles[i], -1) << i;
    }
    platform::test::SetLogSink([](const std::string& line) {
        for (const char* kind : {"play ", "stop ", "open "}) {
            if (line.rfind(kind, 0) == 0) effectStarts.push_back(line);
        }
    });
}

void ClearEffectLog() { effectStarts.clear(); }

int TimesEffectPlayed(const std::string& name) {
    int count = 0;
    for (const std::string& line : effectStarts) count += line == "play data/sound/" + name + ".mp3 back";
    return count;
}

int TimesLogged(const std::string& line) {
    int count = 0;
    for (const std::string& seen : effectStarts) count += seen == line;
    return count;
}

void UnloadLoggedEffects() {
    platform::test::SetLogSink(nullptr);
    platform::test::SetArchivePath("");
}
