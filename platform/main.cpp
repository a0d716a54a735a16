// The process entry: refuses a bad script, runs the game's entry and returns
// its result as the exit code.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace {

// PLATFORM_SCRIPT, when set, turns the run headless. A script that cannot be
// read or has a bad line stops the program before anything runs.
bool StartScript() {
    const char* path = std::getenv("PLATFORM_SCRIPT");
    if (!path || !*path) return true;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::ReadRegularFile(path, platform::MAX_SCRIPT_SIZE, bytes, &error)) {
        std::fprintf(stderr, "PLATFORM_SCRIPT %s: cannot be read (%s)\n", platform::EscapeLineBreaks(path).c_str(),
                     error.c_str());
        return false;
    }
    if (!platform::test::BeginHeadless(std::string(bytes.begin(), bytes.end()), &error)) {
        std::fprintf(stderr, "PLATFORM_SCRIPT %s: %s\n", platform::EscapeLineBreaks(path).c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    platform::RegisterExitLog();
    if (!StartScript()) return 2;
    // Only the platform reads the game's picture, and it settles a put-off
    // clear before it does.
    platform::DeferClears(true);
    return RunGame(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
}
