#include "TerminationHold.h"

#include <atomic>
#include <mutex>

#include <windows.h>

// Windows delivers console events (Ctrl+C, Ctrl+Break, closing the console, logging off) by
// calling the registered handlers in a thread of their own. The handler here, called before
// the C runtime's and the default one, waits until no hold is left and then passes the event
// on, so it takes effect as it would have, only after the stamp is whole. It keeps the holds'
// lock from then on, so that no new hold (no new write) begins while the process ends. The
// system waits a few seconds for a close event's handlers, far longer than a stamp takes.
namespace {

std::mutex HoldMutex;
// An event has come: the hold under way runs its `beforeSignals` as it ends.
std::atomic<bool> EventArrived = false;
// How many holds this thread has made that are still alive: only the outermost one holds.
thread_local int HoldDepth = 0;
void (*BeforeSignals)() = nullptr;

BOOL WINAPI WaitForTheStamp(DWORD) {
    EventArrived = true;
    HoldMutex.lock();
    return FALSE;
}

} // namespace

TTerminationHold::TTerminationHold(void (*beforeSignals)()) {
    if (HoldDepth++ > 0) {
        return;
    }
    HoldMutex.lock();
    BeforeSignals = beforeSignals;
    static const bool registered = ::SetConsoleCtrlHandler(WaitForTheStamp, TRUE) != 0;
    (void)registered;
}

TTerminationHold::~TTerminationHold() {
    if (--HoldDepth > 0) {
        return;
    }
    if (EventArrived && BeforeSignals != nullptr) {
        BeforeSignals();
    }
    HoldMutex.unlock();
}

bool TTerminationHold::SignalArrived() const {
    return EventArrived;
}

TTerminationHoldGap::TTerminationHoldGap() : FDepth(HoldDepth) {
    if (FDepth == 0) {
        return;
    }
    HoldDepth = 0;
    FBeforeSignals = BeforeSignals;
    if (FBeforeSignals != nullptr) {
        FBeforeSignals();
    }
    HoldMutex.unlock();
}

// An event that came meanwhile keeps the lock, and the process ends before it is had again.
TTerminationHoldGap::~TTerminationHoldGap() {
    if (FDepth > 0) {
        HoldDepth = FDepth;
        HoldMutex.lock();
        BeforeSignals = FBeforeSignals;
    }
}
