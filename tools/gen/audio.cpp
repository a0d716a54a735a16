#include "gen/generator.h"

bool GenerateAudio(const std::string& assetsDir, const std::string& outDir) { return true; }
