// datagen --assets DIR --out DIR --key-file FILE --archive FILE
// Writes the sample data set below --out/data and packs that folder into the
// archive: the game's path "data/texture/tile.png" is the entry "texture/tile.png".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include "archive_format.h"
#include "gen/generator.h"

int main(int argc, char** argv) {
    std::string assets, out, keyFile, archivePath;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--assets")) assets = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--key-file")) keyFile = argv[i + 1];
        else if (!std::strcmp(argv[i], "--archive")) archivePath = argv[i + 1];
    }
    if (assets.empty() || out.empty() || keyFile.empty() || archivePath.empty()) {
        std::fprintf(stderr, "usage: datagen --assets DIR --out DIR --key-file FILE --archive FILE\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::string dataDir = out + "/data";
    // The three parts write separate folders, so they run side by side.
    auto images = std::async(std::launch::async, [&] { return GenerateImages(assets, dataDir); });
    auto audio = std::async(std::launch::async, [&] { return GenerateAudio(assets, dataDir); });
    bool maps = GenerateMaps(assets, dataDir);
    bool ok = images.get();
    ok = audio.get() && ok;
    ok = maps && ok;
    if (!ok) return 1;

    std::string key, error;
    if (!archive::ReadKeyFile(keyFile, &key, &error) || !archive::PackFolder(dataDir, key, archivePath, &error)) {
        std::fprintf(stderr, "datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
