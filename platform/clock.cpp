// The millisecond clock and timed waits.
//
// A real run counts from the start of the process, so the 31-bit value does
// not wrap within any session. A scripted run has a virtual clock that only
// WaitTimer moves, so its frames come out the same on every machine.
#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();
std::atomic<bool> clockUsed{false};

int64_t ElapsedMs(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - processStart).count();
}

}  // namespace

int GetNowCount() {
    clockUsed = true;
    int64_t ms = platform::Headless() ? platform::VirtualNowMs() : ElapsedMs(Clock::now());
    return static_cast<int>(ms & 0x7FFFFFFF);
}

// Waits waitTime milliseconds and not a good deal more: a plain sleep may
// land a millisecond late, and the frame pacing, which schedules in whole
// milliseconds, would lose that in every window. The thread sleeps to the
// moment itself, with the kernel's leave to run late cut to a microsecond,
// so it wakes once, some tens of microseconds after the moment, and never
// before it.
int WaitTimer(int waitTime) {
    clockUsed = true;
    if (waitTime <= 0) return 0;
    if (platform::Headless()) {
        platform::VirtualAdvanceMs(waitTime);
        return 0;
    }
    // The kernel may let a sleep run on by this much to group wake-ups; the
    // default is 50 us.
    thread_local bool slackCut = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slackCut;
    // steady_clock is CLOCK_MONOTONIC, the clock GetNowCount reads.
    const Clock::duration deadline = (Clock::now() + std::chrono::milliseconds(waitTime)).time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline);
    timespec at;
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - seconds).count());
    // An absolute deadline: a signal that cuts the sleep short only resumes it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
    return 0;
}

namespace platform {
bool TakeClockUsedSinceFlip() { return clockUsed.exchange(false); }
}  // namespace platform
