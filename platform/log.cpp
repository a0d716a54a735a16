// The event log that PLATFORM_LOG names.
//
// Lines are written whole and flushed at once, so a test reading the file
// after the process ended, or while it runs, sees every event in order. The
// state here is kept trivially destructible where it can be: the exit line is
// written from an on_exit handler, after some static objects may be gone.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
            // Opened close-on-exec, so a spawned viewer does not inherit it.
            // A log that cannot be opened, or is refused, is not written: the
            // game plays on, as it does without one.
            std::string problem;
            int fd = OpenOutputFile(path, true, &problem);
            if (fd >= 0 && !(logFile = fdopen(fd, "a"))) {
                problem = std::strerror(errno);
                ::close(fd);
            }
            if (!logFile)
                std::fprintf(stderr, "PLATFORM_LOG %s: not written (%s)\n", EscapeLineBreaks(path).c_str(),
                             problem.c_str());
        }
    }
    return logFile;
}

void ExitHandler(int status, void*) { LogExit(status); }

}  // namespace

void Log(const std::string& event) {
    // One event, one line, whatever names it carries.
    const std::string line = EscapeLineBreaks(event);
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

// The process's own peak resident memory in kB, as the kernel counted it; -1
// where it cannot be read.
long PeakMemoryKb() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

void LogExit(int status) {
    if (exitLogged.exchange(true)) return;
    // PLATFORM_LOG_MEMORY lets a test see what a run cost, however it ended.
    const char* memory = std::getenv("PLATFORM_LOG_MEMORY");
    if (memory && *memory && std::strcmp(memory, "0") != 0)
        Log("memory peak " + std::to_string(PeakMemoryKb()) + " kB");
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
