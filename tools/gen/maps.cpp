// The 61 stage maps: every assets/maps/*.txt compiled into its easy, normal
// and hard FMF files, every map passed through the checker before it is
// kept. A stage without its source is an error.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/map_format.h"
#include "gen/generator.h"
#include "maps/binary_file.h"
#include "maps/check.h"
#include "maps/parallel.h"
#include "maps/textmap.h"

namespace {

// One output file in the making. The jobs are built one after another, the parallel check fills in
// the faults, and the last loop prints them in job order, so the messages come out the same
// however the threads ran.
struct MapJob {
    std::string origin;  // the source and difficulty, for messages
    MapIdentity id;
    FmfMap map;
    std::vector<std::string> faults;
};

const char* DifficultyName(int d) { return d == 0 ? "easy" : d == 1 ? "normal" : "hard"; }

// Both the check for stray files and the loading loop take their names from here, so a change of
// the naming scheme is made in one place.
std::string SourceName(int stage) {
    if (stage == MAP_STAGE_DEMO) return "demo.txt";
    return "stage-" + StageCodeText(stage) + ".txt";
}

}  // namespace

bool GenerateMaps(const std::string& assetsDir, const std::string& outDir) {
    namespace fs = std::filesystem;
    std::string sourceDir = assetsDir + "/maps";
    std::string error, text;
    MapLegend legend;
    if (!ReadTextFile(sourceDir + "/legend.txt", &text, &error) || !ParseLegend(text, "legend.txt", &legend, &error)) {
        std::fprintf(stderr, "maps: %s\n", error.c_str());
        return false;
    }

    std::set<std::string> expected = {"legend.txt", SourceName(MAP_STAGE_DEMO)};
    for (int n = 1; n <= 20; n++) expected.insert(SourceName(n));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceDir, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && !expected.count(name)) {
            std::fprintf(stderr, "maps: %s/%s: not a stage source (stage-W-S.txt, demo.txt or legend.txt)\n",
                         sourceDir.c_str(), name.c_str());
            return false;
        }
    }

    std::vector<MapJob> jobs;
    std::vector<int> stages = {MAP_STAGE_DEMO};
    for (int n = 1; n <= 20; n++) stages.push_back(n);
    for (int stage : stages) {
        std::string name = SourceName(stage);
        std::string path = sourceDir + "/" + name;
        MapSource source;
        if (!ReadTextFile(path, &text, &error) || !CompileMapSource(text, name, legend, &source, &error)) {
            std::fprintf(stderr, "maps: %s\n", error.c_str());
            return false;
        }
        if (source.stage != stage) {
            std::fprintf(stderr, "maps: %s: its header names stage %s\n", name.c_str(),
                         StageCodeText(source.stage).c_str());
            return false;
        }
        int difficulties = stage == MAP_STAGE_DEMO ? 1 : 3;
        for (int k = 0; k < difficulties; k++) {
            int d = stage == MAP_STAGE_DEMO ? 1 : k;
            MapJob job;
            job.id.stage = stage;
            job.id.difficulty = d;
            std::string file = StageMapFileName(stage, d);
            job.origin = name + (stage == MAP_STAGE_DEMO ? "" : std::string(" (") + DifficultyName(d) + ")");
            job.id.name = job.origin + " -> " + file;
            job.map = source.maps[d];
            jobs.push_back(job);
        }
    }

    RunInParallel(jobs.size(), [&](size_t i) {
        for (const MapFault& f : CheckMap(jobs[i].map, jobs[i].id))
            jobs[i].faults.push_back(FormatMapFault(jobs[i].id.name, f));
    });

    std::string mapDir = outDir + "/map";
    fs::create_directories(mapDir, ec);
    bool ok = true;
    for (const MapJob& job : jobs) {
        for (const std::string& f : job.faults) std::fprintf(stderr, "maps: %s\n", f.c_str());
        ok = ok && job.faults.empty();
        std::string path = mapDir + "/" + StageMapFileName(job.id.stage, job.id.difficulty);
        if (!WriteBinaryFile(path, EncodeFmf(job.map), &error)) {
            std::fprintf(stderr, "maps: %s\n", error.c_str());
            ok = false;
        }
    }
    return ok;
}
