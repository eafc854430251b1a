#pragma once
// A gate that work on another thread waits at until the test opens it: what a test uses to hold
// a folder's listing or a file operation for as long as it likes. A thread waits ten seconds at
// most, so that work wrongly run on the user-interface thread fails the test instead of hanging
// it. Going, the gate opens and waits until every thread has left it.

#include <chrono>
#include <condition_variable>
#include <mutex>

class THeldGate {
public:
    THeldGate() = default;
    ~THeldGate() {
        std::unique_lock lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FInside == 0; });
    }
    THeldGate(const THeldGate&) = delete;
    THeldGate& operator=(const THeldGate&) = delete;

    // Waits until the gate is open.
    void Pass() {
        std::unique_lock lock(FMutex);
        ++FArrived;
        ++FInside;
        FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return FOpen; });
        ++FPassed;
        --FInside;
        FChanged.notify_all();
    }
    void Open() {
        const std::lock_guard lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }
    bool IsOpen() {
        const std::lock_guard lock(FMutex);
        return FOpen;
    }
    // How many threads came to the gate, and how many went on through it.
    int Arrived() {
        const std::lock_guard lock(FMutex);
        return FArrived;
    }
    int Passed() {
        const std::lock_guard lock(FMutex);
        return FPassed;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
    int FArrived = 0;
    int FInside = 0;
    int FPassed = 0;
};
