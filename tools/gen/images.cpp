#include "gen/generator.h"

bool GenerateImages(const std::string& assetsDir, const std::string& outDir) { return true; }
