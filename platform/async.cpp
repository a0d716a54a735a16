// Asynchronous loading on worker threads.
//
// A job is pending until the game is allowed to see its result. Normally that
// is the moment it has run. In headless mode the results of queued jobs are
// held back and shown at ScreenFlip, in queue order and at most `loads N` per
// flip, and the flip waits for the jobs it shows: the loading frames of a
// script are then the same on every run, however fast the workers are.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "internal.h"
#include "platform.h"

namespace {

constexpr unsigned MAX_WORKERS = 8;
constexpr int MMAP_FROM_BYTES = 128 * 1024;  // malloc's own starting threshold

enum class Phase { QUEUED, RUNNING, RAN };

struct Job {
    std::function<bool()> work;
    Phase phase = Phase::QUEUED;
    bool ok = false;
    bool visible = false;
    bool heldForFlip = false;
};

struct Loader {
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable jobRan;
    std::deque<Job> jobs;         // job id = index + 1; references stay valid as it grows
    std::deque<int> queue;        // jobs waiting for a worker, oldest first
    std::deque<int> heldForFlip;  // headless: jobs not yet shown, in queue order
    std::vector<std::thread> workers;
    bool stopping = false;
    int pending = 0;
    std::atomic<bool> flagOn{false};
    std::mutex shutdownMutex;
};

// Never destroyed: a worker may still be inside a job while the process exits.
Loader& L() {
    static Loader* loader = new Loader;
    return *loader;
}

bool RunWork(std::function<bool()>& work) {
    try {
        return work && work();
    } catch (...) {
        return false;
    }
}

// Runs a queued job on the calling thread; the lock is released meanwhile.
void RunJob(std::unique_lock<std::mutex>& lock, int id) {
    Loader& l = L();
    Job& job = l.jobs[static_cast<size_t>(id - 1)];
    job.phase = Phase::RUNNING;
    std::function<bool()> work = std::move(job.work);
    job.work = nullptr;
    lock.unlock();
    bool ok = RunWork(work);
    work = nullptr;  // whatever the work holds is released outside the lock
    lock.lock();
    job.phase = Phase::RAN;
    job.ok = ok;
    if (!job.heldForFlip) {
        job.visible = true;
        --l.pending;
    }
    l.jobRan.notify_all();
}

void WorkerLoop() {
    Loader& l = L();
    std::unique_lock<std::mutex> lock(l.mutex);
    for (;;) {
        l.workReady.wait(lock, [&] { return l.stopping || !l.queue.empty(); });
        if (l.stopping) return;
        int id = l.queue.front();
        l.queue.pop_front();
        RunJob(lock, id);
    }
}

// Waits until the job has run, running it here when no worker has taken it
// yet, so a wait never depends on a free worker.
void WaitRan(std::unique_lock<std::mutex>& lock, int id) {
    Loader& l = L();
    for (;;) {
        Job& job = l.jobs[static_cast<size_t>(id - 1)];
        if (job.phase == Phase::RAN) return;
        if (job.phase == Phase::QUEUED) {
            l.queue.erase(std::find(l.queue.begin(), l.queue.end(), id));
            RunJob(lock, id);
            continue;
        }
        l.jobRan.wait(lock);
    }
}

// Shows the oldest held job once it has run. False when there is none.
bool ShowOldestHeld(std::unique_lock<std::mutex>& lock) {
    Loader& l = L();
    if (l.heldForFlip.empty()) return false;
    int id = l.heldForFlip.front();
    WaitRan(lock, id);
    // Another thread may have shown it while this one waited.
    if (!l.heldForFlip.empty() && l.heldForFlip.front() == id) {
        l.heldForFlip.pop_front();
        l.jobs[static_cast<size_t>(id - 1)].visible = true;
        --l.pending;
    }
    return true;
}

bool ValidJob(int job) { return job > 0 && static_cast<size_t>(job) <= L().jobs.size(); }

}  // namespace

int SetUseASyncLoadFlag(int flag) {
    L().flagOn = flag != FALSE;
    return 0;
}

int GetASyncLoadNum() {
    int pending = platform::AsyncPendingCount();
    // The workers' decoding leaves their malloc arenas full of freed buffers
    // (pixels before conversion, whole files before decoding); once the last
    // load is seen done, that memory goes back to the system.
    static int pendingBefore = 0;
    if (pending == 0 && pendingBefore > 0) malloc_trim(0);
    pendingBefore = pending;
    return pending;
}

int CheckHandleASyncLoad(int handle) {
    switch (platform::HandleKindOf(handle)) {
    case platform::HANDLE_GRAPH: return platform::GraphAsyncState(handle);
    case platform::HANDLE_SOUND: return platform::SoundAsyncState(handle);
    default: return -1;
    }
}

namespace platform {

bool AsyncFlagOn() { return L().flagOn; }

int AsyncSubmit(std::function<bool()> work) {
    Loader& l = L();
    bool held = Headless();
    std::unique_lock<std::mutex> lock(l.mutex);
    if (l.flagOn && !l.stopping && l.workers.empty()) {
        // Each worker allocates from a malloc arena of its own. Left to
        // itself, malloc raises its mmap threshold to the size of the first
        // large buffer freed (a picture's pixels), and from then on the
        // pictures and files land in those arenas, whose freed gaps stay
        // resident for the whole run (6 MB of them with the sample data). A
        // fixed threshold keeps every large buffer in a mapping of its own,
        // given back whole when it is freed.
        mallopt(M_MMAP_THRESHOLD, MMAP_FROM_BYTES);
        unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_WORKERS);
        try {
            for (unsigned i = 0; i < count; ++i) l.workers.emplace_back(WorkerLoop);
        } catch (const std::system_error&) {
            // Fewer threads than wished (or none: then the job runs here).
        }
    }
    Job job;
    job.work = std::move(work);
    if (!l.flagOn || l.stopping || l.workers.empty()) {
        // Synchronous: done when this returns, whatever the mode.
        lock.unlock();
        job.ok = RunWork(job.work);
        job.work = nullptr;
        job.phase = Phase::RAN;
        job.visible = true;
        lock.lock();
        l.jobs.push_back(std::move(job));
        return static_cast<int>(l.jobs.size());
    }
    job.heldForFlip = held;
    l.jobs.push_back(std::move(job));
    int id = static_cast<int>(l.jobs.size());
    ++l.pending;
    l.queue.push_back(id);
    if (held) l.heldForFlip.push_back(id);
    l.workReady.notify_one();
    return id;
}

bool AsyncWait(int job) {
    if (job == 0) return true;
    Loader& l = L();
    std::unique_lock<std::mutex> lock(l.mutex);
    if (!ValidJob(job)) return false;
    WaitRan(lock, job);
    return l.jobs[static_cast<size_t>(job - 1)].ok;
}

int AsyncState(int job) {
    if (job == 0) return 0;
    Loader& l = L();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!ValidJob(job)) return -1;
    const Job& j = l.jobs[static_cast<size_t>(job - 1)];
    if (!j.visible) return 1;
    return j.ok ? 0 : -1;
}

int AsyncPendingCount() {
    Loader& l = L();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.pending;
}

void AsyncSleepUntil(std::chrono::steady_clock::time_point until) {
    Loader& l = L();
    std::unique_lock<std::mutex> lock(l.mutex);
    if (l.pending == 0) {
        lock.unlock();
        std::this_thread::sleep_until(until);
        return;
    }
    l.jobRan.wait_until(lock, until, [&] { return l.pending == 0; });
}

void AsyncPublishAtFlip() {
    Loader& l = L();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.heldForFlip.empty()) return;
    }
    int limit = ScriptLoadsPerFlip();
    std::unique_lock<std::mutex> lock(l.mutex);
    for (int shown = 0; limit <= 0 || shown < limit; ++shown)
        if (!ShowOldestHeld(lock)) break;
}

void AsyncShutdown() {
    Loader& l = L();
    std::lock_guard<std::mutex> serial(l.shutdownMutex);
    std::vector<std::function<bool()>> dropped;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.stopping = true;
        // Jobs no worker has started are dropped as failed.
        for (int id : l.queue) {
            Job& job = l.jobs[static_cast<size_t>(id - 1)];
            dropped.push_back(std::move(job.work));
            job.work = nullptr;
            job.phase = Phase::RAN;
            job.ok = false;
            if (!job.heldForFlip) {
                job.visible = true;
                --l.pending;
            }
        }
        l.queue.clear();
        workers = std::move(l.workers);
        l.workers.clear();
        l.workReady.notify_all();
        l.jobRan.notify_all();
    }
    dropped.clear();
    for (std::thread& worker : workers) worker.join();
    std::unique_lock<std::mutex> lock(l.mutex);
    while (ShowOldestHeld(lock)) {}
    l.stopping = false;
}

}  // namespace platform
