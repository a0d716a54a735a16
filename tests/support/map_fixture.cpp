#include "support/map_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/internal.h"
#include "platform/platform.h"
#include "support/game_run.h"

static void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

std::vector<uint8_t> FixtureMap::Bytes() const {
    std::vector<uint8_t> bytes = {'F', 'M', 'F', '_'};
    PutInt(bytes, 3 * width * height);
    PutInt(bytes, width);
    PutInt(bytes, height);
    for (uint8_t b : {32, 32, 3, 8}) bytes.push_back(b);
    for (const auto& layer : layers) bytes.insert(bytes.end(), layer.begin(), layer.end());
    return bytes;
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
    std::wstring wideKey(key.begin(), key.end());
    SetDXArchiveKeyString(wideKey.c_str());
    platform::test::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}
