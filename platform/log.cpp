// The event log that PLATFORM_LOG names.
//
// Lines are written whole and flushed at once, so a test reading the file
// after the process ended, or while it runs, sees every event in order. The
// state here is kept trivially destructible where it can be: the exit line is
// written from an on_exit handler, after some static objects may be gone.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "internal.h"
#include "runtime.h"

namespace platform {
namespace {

std::mutex logMutex;
bool logFileChecked = false;
FILE* logFile = nullptr;
std::function<void(const std::string&)> logSink;
std::atomic<bool> exitLogged{false};

// Called with logMutex held.
FILE* LogFile() {
    if (!logFileChecked) {
        logFileChecked = true;
        const char* path = std::getenv("PLATFORM_LOG");
        if (path && *path) {
            // Close-on-exec: a spawned viewer must not inherit the log.
            logFile = std::fopen(path, "ae");
            if (!logFile) std::fprintf(stderr, "PLATFORM_LOG %s: cannot open for appending\n", path);
        }
    }
    return logFile;
}

void ExitHandler(int status, void*) { LogExit(status); }

}  // namespace

void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (FILE* file = LogFile()) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }
    if (logSink) logSink(line);
}

bool LogEnabled() {
    std::lock_guard<std::mutex> lock(logMutex);
    return LogFile() != nullptr || static_cast<bool>(logSink);
}

void LogExit(int status) {
    if (exitLogged.exchange(true)) return;
    Log("exit " + std::to_string(status & 0xFF));
}

void RegisterExitLog() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    on_exit(ExitHandler, nullptr);
}

namespace test {
void SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(logMutex);
    logSink = std::move(sink);
}
}  // namespace test

}  // namespace platform
