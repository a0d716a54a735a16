// mapcheck DIR: checks every FMF map in DIR and prints one line per fault,
// naming the file and the cell; exit 1 on any fault (or none found).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/map_format.h"
#include "maps/binary_file.h"
#include "maps/check.h"
#include "maps/parallel.h"

// Lists the .fmf files directly inside one directory, checks them in parallel and prints the
// faults in path order. Each map's messages gather in its own slot of a results vector, so the
// tasks share no output and printing waits until the checks are over. The exit code is 2 for wrong
// usage, 1 for a fault, an unreadable directory or no maps, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mapcheck DIR\n");
        return 2;
    }
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
        if (entry.path().extension() == ".fmf") paths.push_back(entry.path().string());
    if (ec) {
        std::fprintf(stderr, "mapcheck: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    if (paths.empty()) {
        std::fprintf(stderr, "mapcheck: %s holds no .fmf maps\n", argv[1]);
        return 1;
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<std::string>> results(paths.size());
    RunInParallel(paths.size(), [&](size_t i) {
        MapIdentity id = IdentifyMapFile(paths[i]);
        std::vector<uint8_t> bytes;
        std::string error;
        // An unreadable file counts as a fault of that map and does not stop the others.
        if (!ReadBinaryFile(paths[i], &bytes, &error)) {
            results[i].push_back(error);
            return;
        }
        for (const MapFault& f : CheckMapBytes(bytes, id)) results[i].push_back(FormatMapFault(id.name, f));
    });
    size_t faults = 0;
    for (auto& r : results)
        for (const std::string& line : r) {
            std::printf("%s\n", line.c_str());
            faults++;
        }
    if (faults) {
        std::printf("mapcheck: %zu fault%s in %zu maps\n", faults, faults == 1 ? "" : "s", paths.size());
        return 1;
    }
    std::printf("mapcheck: %zu maps are sound\n", paths.size());
    return 0;
}
