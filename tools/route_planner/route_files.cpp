#include "route_planner/route_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/play_state.h"
#include "route_planner/moves.h"

namespace planner {

int routeDifficulty = DIFFICULTY_EASY;
std::string preamble;
std::vector<std::string> notes;
std::vector<uint8_t> heldAt(2, 0);
std::string stageRoutesFolder;

const char* DifficultyName(int difficulty) {
    return difficulty == DIFFICULTY_HARD ? "hard" : difficulty == DIFFICULTY_NORMAL ? "normal" : "easy";
}

std::string ScriptText() {
    std::string text = std::string("# The game on ") + DifficultyName(routeDifficulty) +
                       ", as the route planner played it (tools/route_planner/).\n"
                       "# Regenerate with scripts/routes after a change to the rules of play.\n";
    text += preamble;
    for (const std::string& note : notes) text += note + "\n";
    for (const KeyWord& key : KEYS) {
        for (size_t f = 1; f < heldAt.size();) {
            if (!(heldAt[f] & key.bit)) {
                ++f;
                continue;
            }
            size_t last = f;
            while (last + 1 < heldAt.size() && (heldAt[last + 1] & key.bit)) ++last;
            text += std::string("key ") + key.word + " " + std::to_string(f) + " " + std::to_string(last) + "\n";
            f = last + 1;
        }
    }
    return text;
}

void WriteRoute(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return;
    std::fputs(ScriptText().c_str(), file);
    std::fclose(file);
}

namespace {

// The keys of a route file, per frame, and where each of its stages began.
struct StageStart {
    int stage, frame;
    std::string note;  // the route's line for it
};
struct RouteFile {
    std::vector<uint8_t> keys;
    std::vector<StageStart> stageStarts;
    std::vector<std::pair<int, int>> lives;  // stage, the lives it began with (where the route says)
    std::vector<int> continued;              // stages that went on after a game over
};

// The lives a stage alone begins with: those of a save that has reached it.
constexpr int LIVES_OF_A_STAGE_ALONE = 6;

bool ReadRouteFile(const std::string& path, RouteFile& into) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        int stage = 0, from = 0, first = 0, last = 0, life = 0;
        char word[32];
        if (std::sscanf(line, "# stage %d from frame %d", &stage, &from) == 2) {
            into.stageStarts.push_back({stage, from, std::string(line, std::strcspn(line, "\n"))});
            if (std::sscanf(line, "# stage %*d from frame %*d, life %d", &life) == 1)
                into.lives.push_back({stage, life});
        }
        if (std::sscanf(line, "# stage %d: a continue at frame %d", &stage, &from) == 2)
            into.continued.push_back(stage);
        if (std::sscanf(line, "key %31s %d %d", word, &first, &last) != 3 || first < 1 || last < first) continue;
        for (const KeyWord& key : KEYS) {
            if (std::strcmp(word, key.word) != 0) continue;
            if (static_cast<int>(into.keys.size()) <= last) into.keys.resize(static_cast<size_t>(last) + 1, 0);
            for (int f = first; f <= last; ++f) into.keys[static_cast<size_t>(f)] |= key.bit;
        }
    }
    std::fclose(file);
    return true;
}

}  // namespace

StageRoute QueueStageRoute(int stage, int livesNow, std::deque<uint8_t>& into) {
    RouteFile route;
    if (stageRoutesFolder.empty() || !ReadRouteFile(stageRoutesFolder + "/s" + std::to_string(stage) + ".txt", route))
        return StageRoute::NONE;
    int lives = LIVES_OF_A_STAGE_ALONE;
    for (auto [n, life] : route.lives)
        if (n == stage) lives = life;
    if (std::count(route.continued.begin(), route.continued.end(), stage) > 0 && lives != livesNow)
        return StageRoute::PLAN_HERE;
    for (const StageStart& start : route.stageStarts) {
        if (start.stage != stage) continue;
        for (size_t f = static_cast<size_t>(start.frame) + 1; f < route.keys.size(); ++f) into.push_back(route.keys[f]);
        return StageRoute::QUEUED;
    }
    return StageRoute::NONE;
}

bool LoadRoute(const std::string& path, int resumeFrame, std::vector<uint8_t>& keys, int& onlyStage) {
    RouteFile route;
    if (!ReadRouteFile(path, route)) return false;
    keys = std::move(route.keys);
    // A route of one stage alone was played from a save that reached it.
    if (!route.stageStarts.empty() && route.stageStarts.front().stage > 1 && route.stageStarts.size() == 1)
        onlyStage = route.stageStarts.front().stage;
    for (const StageStart& start : route.stageStarts)
        if (start.frame < resumeFrame) notes.push_back(start.note);
    return true;
}

}  // namespace planner
