// The millisecond clock and timed waits.
//
// A real run counts from the start of the process, so the 31-bit value does
// not wrap within any session. A scripted run has a virtual clock that only
// WaitTimer moves, so its frames come out the same on every machine.
#include <atomic>
#include <chrono>
#include <thread>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
std::atomic<bool> clockUsed{false};

}  // namespace

int GetNowCount() {
    clockUsed = true;
    int64_t ms;
    if (platform::Headless()) {
        ms = platform::VirtualNowMs();
    } else {
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                   processStart)
                 .count();
    }
    return static_cast<int>(ms & 0x7FFFFFFF);
}

int WaitTimer(int waitTime) {
    clockUsed = true;
    if (waitTime <= 0) return 0;
    if (platform::Headless()) {
        platform::VirtualAdvanceMs(waitTime);
    } else {
        // Sleeping, not spinning: the rest of the frame goes back to the system.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitTime));
    }
    return 0;
}

namespace platform {
bool TakeClockUsedSinceFlip() { return clockUsed.exchange(false); }
}  // namespace platform
