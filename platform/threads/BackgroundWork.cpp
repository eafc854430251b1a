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
// next, so that the read each key brings does not pay for starting a thread. One that waits on a
// stalled file is not idle, and the next work gets a thread of its own. Never destroyed: a
// thread may still wait on it while the program ends.
class TKeptThreads {
public:
    void Run(std::function<void()> job) {
        {
            const std::lock_guard lock(FMutex);
            if (FIdle > 0) {
                --FIdle;
                FJobs.push_back(std::move(job));
                FWake.notify_one();
                return;
            }
        }
        std::thread([this, job = std::move(job)]() mutable { Serve(std::move(job)); }).detach();
    }

private:
    void Serve(std::function<void()> job) {
        for (;;) {
            job();
            // What the work captured goes now, not when the next work comes.
            job = nullptr;
            std::unique_lock lock(FMutex);
            ++FIdle;
            if (!FWake.wait_for(lock, IdleLimit, [this] { return !FJobs.empty(); })) {
                --FIdle;
                return;
            }
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    int FIdle = 0;
};

void Start(std::function<void()> job, TWorkerThread thread) {
    static auto* const kept = new TKeptThreads;
    if (thread == wtKept)
        kept->Run(std::move(job));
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
