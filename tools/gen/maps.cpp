#include "gen/generator.h"

bool GenerateMaps(const std::string& assetsDir, const std::string& outDir) { return true; }
