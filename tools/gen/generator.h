// The sample-data generator: every picture, sound and stage map of data.bin,
// made from the sources in assets/.
#pragma once

#include <string>

// Each writes its files below outDir (".../data/texture", ".../data/bgm" and
// ".../data/sound", ".../data/map") and returns false after printing a message
// that names the file at fault.
bool GenerateImages(const std::string& assetsDir, const std::string& outDir);
bool GenerateAudio(const std::string& assetsDir, const std::string& outDir);
bool GenerateMaps(const std::string& assetsDir, const std::string& outDir);
