#include "TerminationHold.h"

#include <mutex>

#include <windows.h>

// Windows delivers console events (Ctrl+C, Ctrl+Break, closing the console, logging off) by
// calling the registered handlers in a thread of their own. The handler here, called before
// the C runtime's and the default one, waits until no hold is left and then passes the event
// on, so it takes effect as it would have, only after the stamp is whole. The system waits a
// few seconds for a close event's handlers, far longer than a stamp takes.
namespace {

std::mutex HoldMutex;

BOOL WINAPI WaitForTheStamp(DWORD) {
    const std::lock_guard<std::mutex> waited(HoldMutex);
    return FALSE;
}

} // namespace

TTerminationHold::TTerminationHold() {
    HoldMutex.lock();
    static const bool registered = ::SetConsoleCtrlHandler(WaitForTheStamp, TRUE) != 0;
    (void)registered;
}

TTerminationHold::~TTerminationHold() {
    HoldMutex.unlock();
}
