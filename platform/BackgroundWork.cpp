#include "BackgroundWork.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// What the thread and the owner share. The owner is told of the end through a call posted to it
// under the mutex, and it is taken away under the same mutex before it goes, so the thread never
// posts to an object that no longer exists; Qt drops a posted call whose object goes first.
struct TBackgroundWork::TShared {
    std::mutex Mutex;
    std::condition_variable EndedCondition;
    bool HasEnded = false;
    std::exception_ptr Fault;
    TBackgroundWork* Owner = nullptr;
};

TBackgroundWork::TBackgroundWork(std::function<void()> work, QObject* parent)
    : QObject(parent), FShared(std::make_shared<TShared>()) {
    FShared->Owner = this;
    std::thread([shared = FShared, work = std::move(work)] {
        std::exception_ptr fault;
        try {
            work();
        } catch (...) {
            fault = std::current_exception();
        }
        const std::lock_guard lock(shared->Mutex);
        shared->HasEnded = true;
        shared->Fault = fault;
        shared->EndedCondition.notify_all();
        if (shared->Owner != nullptr)
            QMetaObject::invokeMethod(shared->Owner, &TBackgroundWork::TellEnded,
                                      Qt::QueuedConnection);
    }).detach();
}

TBackgroundWork::~TBackgroundWork() {
    const std::lock_guard lock(FShared->Mutex);
    FShared->Owner = nullptr;
}

bool TBackgroundWork::HasEnded() const {
    const std::lock_guard lock(FShared->Mutex);
    return FShared->HasEnded;
}

bool TBackgroundWork::WaitFor(std::chrono::milliseconds time) const {
    std::unique_lock lock(FShared->Mutex);
    return FShared->EndedCondition.wait_for(lock, time, [this] { return FShared->HasEnded; });
}

void TBackgroundWork::Wait() const {
    std::unique_lock lock(FShared->Mutex);
    FShared->EndedCondition.wait(lock, [this] { return FShared->HasEnded; });
}

std::exception_ptr TBackgroundWork::Fault() const {
    const std::lock_guard lock(FShared->Mutex);
    return FShared->Fault;
}

void TBackgroundWork::TellEnded() {
    emit Ended();
}
