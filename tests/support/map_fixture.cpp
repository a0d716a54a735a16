#include "support/map_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/map_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "support/game_run.h"

std::vector<uint8_t> FixtureMap::Bytes() const {
    FmfMap map;
    map.width = width;
    map.height = height;
    for (int k = 0; k < 3; k++) map.layers[k] = layers[k];
    return EncodeFmf(map);
}

void UseFixtureArchive(const std::string& testName, const std::vector<archive::Entry>& entries) {
    std::string folder = MakeTestFolder(testName);
    std::string path = folder + "/fixture.bin";
    std::string error;
    ASSERT_TRUE(archive::Write(path, entries, ArchiveKey(), &error)) << error;
    ASSERT_TRUE(platform::test::BeginHeadless("", &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    std::string key = ArchiveKey();
    // Widens the key one character at a time, with no decoding.
    std::wstring wideKey(key.begin(), key.end());
    SetDXArchiveKeyString(wideKey.c_str());
    platform::test::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

FixtureMap GrassStage() {
    FixtureMap map(20, 15);
    for (int column = 0; column < 20; column++) {
        map.Set(0, column, 13, 24);
        map.Set(0, column, 14, 25);
    }
    map.Set(1, 2, 12, 31);
    return map;
}

FixtureMap PoisonStage() {
    FixtureMap map = GrassStage();
    for (int column = 0; column < 20; column++) {
        map.Set(0, column, 13, 13);
        map.Set(0, column, 14, 14);
    }
    return map;
}
