#include "BackgroundWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// How long a waiting thread watches for the end before it sleeps on it: a quick work, as a
// stamp's read is, has ended by then.
constexpr auto QuickEnd = std::chrono::microseconds(100);

// How long a kept thread that has ended its work waits for the next before it ends.
constexpr auto IdleLimit = std::chrono::seconds(10);

// The threads kept for the file operations: one that has ended its work waits a while for the
// next, so that the read each key brings does not pay for starting a thread. Roused before a
// work comes, one watches a moment for it rather than sleeping, so that the work does not wait
// for its wake. One that waits on a stalled file is not idle, and the next work gets a thread
// of its own. Never destroyed: a thread may still wait on it while the program ends.
class TKeptThreads {
public:
    void Run(std::function<void()> job) {
        {
            const std::lock_guard lock(FMutex);
            if (FIdle > 0) {
                --FIdle;
                FJobs.push_back(std::move(job));
                FPending = true;
                // A thread that watches takes a work without a wake; one more than they take
                // wakes a sleeping one.
                FRoused = false;
                if (FJobs.size() > FWatching)
                    FWake.notify_one();
                return;
            }
        }
        std::thread([this, job = std::move(job)]() mutable { Serve(std::move(job)); }).detach();
    }

    // Wakes an idle thread to watch a moment for a work about to come, unless one is awake.
    void Rouse() {
        {
            const std::lock_guard lock(FMutex);
            if (FIdle == 0 || FRoused || FWatching > 0)
                return;
            FRoused = true;
        }
        FWake.notify_one();
    }

private:
    // Roused: watches a moment for the work, without the mutex; a work handed meanwhile wakes
    // nobody, and the deque says after the watch whether one came.
    void WatchForJob(std::unique_lock<std::mutex>& lock) {
        ++FWatching;
        lock.unlock();
        const auto watchedUntil = std::chrono::steady_clock::now() + QuickEnd;
        while (!FPending && std::chrono::steady_clock::now() < watchedUntil)
            std::this_thread::yield();
        lock.lock();
        --FWatching;
    }

    // The next work handed to this thread, or none once it has been idle for the limit.
    std::function<void()> NextJob() {
        std::unique_lock lock(FMutex);
        ++FIdle;
        while (FJobs.empty()) {
            if (!FWake.wait_for(lock, IdleLimit, [this] { return !FJobs.empty() || FRoused; })) {
                --FIdle;
                return nullptr;
            }
            if (FJobs.empty()) {
                FRoused = false;
                WatchForJob(lock);
            }
        }
        std::function<void()> job = std::move(FJobs.front());
        FJobs.pop_front();
        FPending = !FJobs.empty();
        return job;
    }

    void Serve(std::function<void()> job) {
        while (job) {
            job();
            // What the work captured goes now, not when the next work comes.
            job = nullptr;
            job = NextJob();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    // Whether FJobs holds a work: set under the mutex, watched without it.
    std::atomic<bool> FPending{false};
    int FIdle = 0;
    // Idle threads that watch for a work, and whether one has been roused to.
    std::size_t FWatching = 0;
    bool FRoused = false;
};

TKeptThreads& Kept() {
    static auto* const kept = new TKeptThreads;
    return *kept;
}

void Start(std::function<void()> job, TWorkerThread thread) {
    if (thread == wtKept)
        Kept().Run(std::move(job));
    else
        std::thread(std::move(job)).detach();
}

} // namespace

// What the thread and the owner share. The owner is told of the end through a call posted to it
// under the mutex, and unless the work has ended it is taken away under the same mutex before it
// goes, so the thread never posts to an object that no longer exists; Qt drops a posted call
// whose object goes first. The end is marked last, after the fault and the post: whoever sees it
// marked needs the mutex no more, since nothing changes after that. A waiter that took the mutex
// while the worker still held it would sleep until the worker let go, and the box would wait for
// that waiter's wake.
struct TBackgroundWork::TShared {
    std::mutex Mutex;
    std::condition_variable EndedCondition;
    // Set under the mutex, last; read also without it.
    std::atomic<bool> HasEnded{false};
    std::exception_ptr Fault;
    TBackgroundWork* Owner = nullptr;
};

TBackgroundWork::TBackgroundWork(std::function<void()> work, QObject* parent, TWorkerThread thread)
    : QObject(parent), FShared(std::make_shared<TShared>()) {
    FShared->Owner = this;
    Start(
        [shared = FShared, work = std::move(work)] {
            std::exception_ptr fault;
            try {
                work();
            } catch (...) {
                fault = std::current_exception();
            }
            const std::lock_guard lock(shared->Mutex);
            shared->Fault = fault;
            if (shared->Owner != nullptr)
                QMetaObject::invokeMethod(shared->Owner, &TBackgroundWork::TellEnded,
                                          Qt::QueuedConnection);
            shared->HasEnded = true;
            shared->EndedCondition.notify_all();
        },
        thread);
}

// A work that has ended has posted to its owner already, or never will.
TBackgroundWork::~TBackgroundWork() {
    if (FShared->HasEnded)
        return;
    const std::lock_guard lock(FShared->Mutex);
    FShared->Owner = nullptr;
}

// Not marked yet, the work may be posting its end: Ended handled must find it ended, so the
// answer waits for the post to be done.
bool TBackgroundWork::HasEnded() const {
    if (FShared->HasEnded)
        return true;
    const std::lock_guard lock(FShared->Mutex);
    return FShared->HasEnded;
}

// Watched for a moment first: a thread put to sleep on the condition is woken only some while
// after the end, which a quick work would wait on longer than on the work itself.
bool TBackgroundWork::WaitFor(std::chrono::milliseconds time) const {
    const auto watchedUntil = std::chrono::steady_clock::now() + QuickEnd;
    while (!FShared->HasEnded && std::chrono::steady_clock::now() < watchedUntil)
        std::this_thread::yield();
    if (FShared->HasEnded)
        return true;
    std::unique_lock lock(FShared->Mutex);
    return FShared->EndedCondition.wait_for(lock, time,
                                            [this] { return FShared->HasEnded.load(); });
}

std::exception_ptr TBackgroundWork::Fault() const {
    if (FShared->HasEnded)
        return FShared->Fault;
    const std::lock_guard lock(FShared->Mutex);
    return FShared->Fault;
}

void TBackgroundWork::TellEnded() {
    emit Ended();
}

void RouseKeptThread() {
    Kept().Rouse();
}
