// Asynchronous loading: what is pending, what failed, waiting, shutdown, and
// the headless mode's publication at each flip.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"

using namespace std::chrono_literals;

namespace {

// Holds jobs until opened, so a test decides when they finish.
class Gate {
public:
    // The flag is set under the mutex, so a waiter cannot miss the notification between testing it
    // and going to sleep. A gate never closes again: later calls of Wait return at once.
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition covers spurious wakeups as well as a gate that was opened before the job
        // got here.
        cv_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Opens the gate from another thread a moment later, for tests whose main
// thread must already be blocked when the jobs finish.
std::thread OpenLater(Gate& gate) {
    // The caller must join the thread, and the gate has to outlive it, as it is held by reference.
    // The delay is no guarantee: if the main thread is late, it finds the gate open and the test
    // still holds.
    return std::thread([&gate] {
        std::this_thread::sleep_for(20ms);
        gate.Open();
    });
}

class AsyncLoading : public testing::Test {
protected:
    void SetUp() override { SetUseASyncLoadFlag(TRUE); }
    void TearDown() override {
        // Ends the jobs before the flag is reset, so no work or pending count is carried over into
        // the next test. The flag outlives the fixture and would otherwise leave later tests
        // asynchronous.
        platform::AsyncShutdown();
        SetUseASyncLoadFlag(FALSE);
    }
};

TEST(AsyncLoadingOff, JobsRunAtOnceOnTheCallingThread) {
    SetUseASyncLoadFlag(FALSE);
    EXPECT_FALSE(platform::AsyncFlagOn());
    // A default id stands for no thread, so the comparison below also fails if the job never ran.
    std::thread::id ranOn;
    int done = platform::AsyncSubmit([&] {
        ranOn = std::this_thread::get_id();
        return true;
    });
    int failed = platform::AsyncSubmit([] { return false; });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GT(done, 0);
    // The states used throughout: 0 is finished, -1 failed and 1 pending.
    EXPECT_EQ(platform::AsyncState(done), 0);
    EXPECT_EQ(platform::AsyncState(failed), -1);
    EXPECT_EQ(GetASyncLoadNum(), 0);
    EXPECT_TRUE(platform::AsyncWait(done));
    EXPECT_FALSE(platform::AsyncWait(failed));
    // Job 0 is "no job"; an unknown id is a failure, never a wait.
    EXPECT_TRUE(platform::AsyncWait(0));
    EXPECT_EQ(platform::AsyncState(0), 0);
    EXPECT_EQ(platform::AsyncState(1 << 30), -1);
    EXPECT_FALSE(platform::AsyncWait(1 << 30));
    EXPECT_EQ(platform::AsyncState(-3), -1);
}

TEST(AsyncLoadingOff, OnlyGraphAndSoundHandlesHaveALoadState) {
    const int others[] = {0, -1, 12345, platform::MakeHandle(platform::HANDLE_FONT, 1, 1),
                          platform::MakeHandle(platform::HANDLE_FILE, 1, 1)};
    for (int handle : others) EXPECT_EQ(CheckHandleASyncLoad(handle), -1) << handle;
}

TEST_F(AsyncLoading, PendingCountFallsAsJobsFinishOrFail) {
    EXPECT_TRUE(platform::AsyncFlagOn());
    const bool results[] = {true, false, true, false};
    // One gate per job lets the test finish them singly and in order. Opening gate 1 ends a job
    // that returns false: its wait gives false, its state becomes -1 and 3 - 1 = 2 loads stay
    // pending.
    Gate gates[4];
    int jobs[4];
    for (int i = 0; i < 4; ++i)
        jobs[i] = platform::AsyncSubmit([&gates, &results, i] {
            gates[i].Wait();
            return results[i];
        });
    EXPECT_EQ(GetASyncLoadNum(), 4);
    for (int job : jobs) EXPECT_EQ(platform::AsyncState(job), 1);
    for (int i = 0; i < 4; ++i) {
        gates[i].Open();
        EXPECT_EQ(platform::AsyncWait(jobs[i]), results[i]);
        EXPECT_EQ(platform::AsyncState(jobs[i]), results[i] ? 0 : -1);
        EXPECT_EQ(GetASyncLoadNum(), 3 - i) << "a finished or failed load is still pending";
    }
}

TEST_F(AsyncLoading, WaitingNeverNeedsAFreeWorker) {
    // At most eight workers: eight held jobs keep every one of them busy.
    Gate gate;
    std::vector<int> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(platform::AsyncSubmit([&gate] {
            gate.Wait();
            return true;
        }));
    std::atomic<bool> ran{false};
    // The assignment yields true, so the job both records that it ran and reports success.
    int queued = platform::AsyncSubmit([&] { return ran = true; });
    // The gate is still closed, so if the workers are all held, this returns only because the
    // waiting thread runs the queued job itself.
    EXPECT_TRUE(platform::AsyncWait(queued));
    EXPECT_TRUE(ran);
    EXPECT_EQ(platform::AsyncState(queued), 0);
    EXPECT_EQ(GetASyncLoadNum(), 8);

    // Has to be another thread: the main thread is about to block on the held jobs, and may even
    // run one itself if there are fewer than eight workers.
    std::thread opener = OpenLater(gate);
    for (int job : held) EXPECT_TRUE(platform::AsyncWait(job));
    opener.join();
    EXPECT_EQ(GetASyncLoadNum(), 0);
}

// The loading screen's frames are held to a minimum interval, but a frame
// whose loads all finish meanwhile goes at once; with nothing loading the
// sleep is the whole interval.
TEST_F(AsyncLoading, AFrameSleepEndsWithTheLastPendingLoad) {
    Gate gate;
    const int job = platform::AsyncSubmit([&gate] {
        gate.Wait();
        return true;
    });
    std::thread opener = OpenLater(gate);
    auto start = std::chrono::steady_clock::now();
    platform::AsyncSleepUntil(start + 30s);
    const auto slept = std::chrono::steady_clock::now() - start;
    opener.join();
    EXPECT_LT(slept, 10s);
    EXPECT_EQ(GetASyncLoadNum(), 0);
    EXPECT_TRUE(platform::AsyncWait(job));

    start = std::chrono::steady_clock::now();
    platform::AsyncSleepUntil(start + 30ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST_F(AsyncLoading, ShutdownWhileLoadingEndsEveryJobAndRestarts) {
    Gate gate;
    std::vector<int> jobs;
    for (int i = 0; i < 4; ++i)
        jobs.push_back(platform::AsyncSubmit([&gate] {
            gate.Wait();
            return true;
        }));
    for (int i = 0; i < 60; ++i)
        jobs.push_back(platform::AsyncSubmit([] {
            std::this_thread::sleep_for(1ms);
            return true;
        }));
    // Started before the shutdown, which cannot end while a running job is stuck at the gate.
    std::thread opener = OpenLater(gate);
    platform::AsyncShutdown();
    opener.join();
    EXPECT_EQ(GetASyncLoadNum(), 0);
    for (int job : jobs) {
        int state = platform::AsyncState(job);
        // How many of the 64 jobs ran and how many were dropped depends on timing, so both
        // outcomes are accepted. Waiting must agree with the state and return at once.
        EXPECT_TRUE(state == 0 || state == -1) << "job " << job << " still pending";
        EXPECT_EQ(platform::AsyncWait(job), state == 0);
    }
    platform::AsyncShutdown();

    // Work submitted after a shutdown must run again, even after two shutdowns in a row.
    int again = platform::AsyncSubmit([] { return true; });
    EXPECT_TRUE(platform::AsyncWait(again));
    EXPECT_EQ(platform::AsyncState(again), 0);
}

TEST_F(AsyncLoading, ThrowingWorkIsAFailedLoad) {
    // The return type is spelled out because the body has no return statement and would otherwise
    // give void. An exception leaving a worker thread would end the process, so it has to be
    // caught and turned into a failure.
    int job = platform::AsyncSubmit([]() -> bool { throw std::runtime_error("decoder gave up"); });
    EXPECT_FALSE(platform::AsyncWait(job));
    EXPECT_EQ(platform::AsyncState(job), -1);
    EXPECT_EQ(GetASyncLoadNum(), 0);
}

// Headless mode stays on for the rest of the process, so these come last.
TEST_F(AsyncLoading, HeadlessShowsLoadsInQueueOrderAtFlips) {
    std::string error;
    ASSERT_TRUE(platform::test::BeginHeadless("loads 2\n", &error)) << error;
    ASSERT_TRUE(platform::Headless());
    ASSERT_EQ(platform::ScriptLoadsPerFlip(), 2);

    // The first job finishes last; the rest have run before any flip.
    Gate gate;
    int jobs[5];
    jobs[0] = platform::AsyncSubmit([&gate] {
        gate.Wait();
        return true;
    });
    const bool results[] = {true, false, true, true, false};
    for (int i = 1; i < 5; ++i) {
        bool result = results[i];
        jobs[i] = platform::AsyncSubmit([result] { return result; });
    }
    // Waiting gives the real result at once, while the state and the pending count keep showing
    // the load as unfinished until a flip publishes it.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(platform::AsyncWait(jobs[i]), results[i]);
    EXPECT_EQ(GetASyncLoadNum(), 5) << "results showed before a flip";
    for (int job : jobs) EXPECT_EQ(platform::AsyncState(job), 1);

    // Synchronous loads are done at return, even here.
    SetUseASyncLoadFlag(FALSE);
    EXPECT_EQ(platform::AsyncState(platform::AsyncSubmit([] { return true; })), 0);
    SetUseASyncLoadFlag(TRUE);

    std::thread opener = OpenLater(gate);
    // Two loads are shown per flip, in queue order: flip 1 shows jobs 0 and 1 and leaves 3
    // pending, flip 2 shows jobs 2 and 3, and flip 3 shows job 4, which failed. Flip 4 finds
    // nothing left and must change nothing.
    const int expected[][5] = {{0, -1, 1, 1, 1}, {0, -1, 0, 0, 1}, {0, -1, 0, 0, -1}, {0, -1, 0, 0, -1}};
    const int pendingAfter[] = {3, 1, 0, 0};
    for (int flip = 0; flip < 4; ++flip) {
        // The first flip must wait for job 0 although later jobs are done, or the order would
        // depend on timing. That is why the opener is already running, and it can be joined right
        // after.
        platform::AsyncPublishAtFlip();
        if (flip == 0) opener.join();
        EXPECT_EQ(GetASyncLoadNum(), pendingAfter[flip]) << "after flip " << flip + 1;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(platform::AsyncState(jobs[i]), expected[flip][i]) << "flip " << flip + 1 << " job " << i;
    }

    // Without `loads`, one flip shows everything that is queued.
    ASSERT_TRUE(platform::test::BeginHeadless("", &error)) << error;
    int more[3];
    for (int& job : more) job = platform::AsyncSubmit([] { return true; });
    EXPECT_EQ(GetASyncLoadNum(), 3);
    platform::AsyncPublishAtFlip();
    EXPECT_EQ(GetASyncLoadNum(), 0);
    for (int job : more) EXPECT_EQ(platform::AsyncState(job), 0);

    // Shutdown ends what is still held back, run or dropped.
    int last = platform::AsyncSubmit([] { return true; });
    platform::AsyncShutdown();
    EXPECT_EQ(GetASyncLoadNum(), 0);
    // Either outcome is allowed, finished or failed; just pending is not, since no further flip
    // would come to show it.
    EXPECT_NE(platform::AsyncState(last), 1);
}

}  // namespace
