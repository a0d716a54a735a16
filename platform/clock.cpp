// The millisecond clock and timed waits.
//
// A real run counts from the start of the process, so the 31-bit value does
// not wrap within any session. A scripted run has a virtual clock that only
// WaitTimer moves, so its frames come out the same on every machine.
#include <sched.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();
std::atomic<bool> clockUsed{false};

// How long before its deadline a wait stops sleeping and starts yielding: a
// little more than a sleep overshoots by on an idle machine once the timer
// slack is cut, so the yielding costs next to nothing.
constexpr auto YIELD_MARGIN = std::chrono::microseconds(150);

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
// milliseconds, would lose that in every window. The thread sleeps to just
// short of the moment and yields the rest.
int WaitTimer(int waitTime) {
    clockUsed = true;
    if (waitTime <= 0) return 0;
    if (platform::Headless()) {
        platform::VirtualAdvanceMs(waitTime);
        return 0;
    }
    // The kernel may let a sleep run on by this much to group wake-ups; the
    // default of 50 us would eat most of the margin.
    thread_local bool slackCut = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slackCut;
    const Clock::time_point now = Clock::now();
    const Clock::time_point deadline = now + std::chrono::milliseconds(waitTime);
    if (deadline - now > YIELD_MARGIN) std::this_thread::sleep_until(deadline - YIELD_MARGIN);
    while (Clock::now() < deadline) sched_yield();
    return 0;
}

namespace platform {
bool TakeClockUsedSinceFlip() { return clockUsed.exchange(false); }
}  // namespace platform
