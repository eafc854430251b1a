#include "TerminationHold.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

// Blocking the signals in the writing thread is not enough: a process-directed signal goes to
// any thread that does not block it, and a Qt program has several (its own, and those of the
// libraries under it), none of which handles these signals. So while the hold lives, a handler
// that only takes note stands in for the default, process-wide; afterwards the old dispositions
// come back and each noted signal is raised again in this thread, which still blocks it, so it
// takes effect the moment the old signal mask returns.
namespace {

constexpr int HeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t HeldCount = std::size(HeldSignals);

// Lock-free atomics, so the handler may use them. A handler that began on another thread just
// before the hold ended may note its signal after the hold looked: it then sends the signal again
// itself, and the old disposition, restored by then, takes it.
std::atomic<bool> Arrived[HeldCount] = {};
std::atomic<bool> Holding{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct THoldState {
    sigset_t OldMask;
    struct sigaction OldActions[HeldCount];
    bool Replaced[HeldCount];
};

std::mutex HoldMutex;
THoldState State;

extern "C" void NoteArrival(int signal) {
    for (size_t index = 0; index < HeldCount; ++index) {
        if (HeldSignals[index] == signal) {
            Arrived[index] = true;
        }
    }
    if (!Holding) {
        const int savedErrno = errno;
        kill(getpid(), signal);
        errno = savedErrno;
    }
}

sigset_t HeldSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : HeldSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Signals the process ignores stay ignored; every other disposition is noted and replaced.
void StandIn(size_t index, const sigset_t& held) {
    State.Replaced[index] = false;
    if (sigaction(HeldSignals[index], nullptr, &State.OldActions[index]) != 0 ||
        State.OldActions[index].sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction noting {};
    noting.sa_handler = NoteArrival;
    noting.sa_mask = held;
    noting.sa_flags = SA_RESTART;
    State.Replaced[index] = sigaction(HeldSignals[index], &noting, nullptr) == 0;
}

} // namespace

TTerminationHold::TTerminationHold() {
    HoldMutex.lock();
    const sigset_t held = HeldSet();
    pthread_sigmask(SIG_BLOCK, &held, &State.OldMask);
    Holding = true;
    for (size_t index = 0; index < HeldCount; ++index) {
        Arrived[index] = false;
        StandIn(index, held);
    }
}

TTerminationHold::~TTerminationHold() {
    for (size_t index = 0; index < HeldCount; ++index) {
        if (State.Replaced[index]) {
            sigaction(HeldSignals[index], &State.OldActions[index], nullptr);
        }
    }
    Holding = false;
    for (size_t index = 0; index < HeldCount; ++index) {
        if (Arrived[index].exchange(false)) {
            raise(HeldSignals[index]);
        }
    }
    pthread_sigmask(SIG_SETMASK, &State.OldMask, nullptr);
    HoldMutex.unlock();
}
