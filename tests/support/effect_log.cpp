#include "support/effect_log.h"

#include <vector>

#include "platform/internal.h"
#include "support/play_globals.h"

static std::vector<std::string> effectStarts;

void LoadLoggedEffects(const std::string& testName) { LoadLoggedEffects(testName, {}); }

// The handles come from the shared logged sounds; only the sink is this
// file's own, as it also keeps the readme's "open" lines.
void LoadLoggedEffects(const std::string& testName, const std::vector<archive::Entry>& extraEntries) {
    LoadLoggedSounds(testName, extraEntries);
    platform::test::SetLogSink([](const std::string& line) {
        for (const char* kind : {"play ", "stop ", "open "}) {
            if (line.rfind(kind, 0) == 0) effectStarts.push_back(line);
        }
    });
}

void ClearEffectLog() { effectStarts.clear(); }

int TimesEffectPlayed(const std::string& name) {
    int count = 0;
    for (const std::string& line : effectStarts) count += line == "play data/sound/" + name + ".mp3 back";
    return count;
}

int TimesLogged(const std::string& line) {
    int count = 0;
    for (const std::string& seen : effectStarts) count += seen == line;
    return count;
}

void UnloadLoggedEffects() {
    platform::test::SetLogSink(nullptr);
    platform::test::SetArchivePath("");
}
