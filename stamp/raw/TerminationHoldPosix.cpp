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

// Where each signal stands with the hold. A handler on another thread may run late, after the
// hold that set it ended or even while the next one starts; it and the hold meet in one atomic
// step on this state. Either the handler notes its signal while the hold takes notes, and the
// hold raises it once as it ends; or the hold has stopped taking notes, after putting the old
// dispositions back, and the handler sends the signal again itself, to the old disposition. So
// each signal takes effect once, never twice and never not at all.
enum THeldState : unsigned char {
    hsClosed, // no hold takes notes
    hsOpen,   // a hold takes notes, none so far
    hsNoted,  // a hold took note of the signal (more of it while held count as one, as pending
              // signals do)
};
std::atomic<unsigned char> States[HeldCount] = {};
static_assert(std::atomic<unsigned char>::is_always_lock_free, "the handler may use only these");

struct THoldState {
    sigset_t OldMask;
    struct sigaction OldActions[HeldCount];
    bool Replaced[HeldCount];
};

std::mutex HoldMutex;
THoldState State;
THoldMomentHook MomentHook = nullptr;

void Reach(THoldMoment moment) {
    if (MomentHook != nullptr) {
        MomentHook(moment);
    }
}

extern "C" void NoteArrival(int signal) {
    NoteHeldSignal(signal);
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

void SetHoldMomentHook(THoldMomentHook hook) {
    MomentHook = hook;
}

void NoteHeldSignal(int signal) {
    for (size_t index = 0; index < HeldCount; ++index) {
        if (HeldSignals[index] != signal) {
            continue;
        }
        unsigned char state = hsOpen;
        if (States[index].compare_exchange_strong(state, hsNoted) || state == hsNoted) {
            return;
        }
        const int savedErrno = errno;
        kill(getpid(), signal);
        errno = savedErrno;
    }
}

// Notes are taken before the stand-in is set, and taken no more only after the old disposition
// is back: a handler that finds no hold taking notes never sends its signal to a stand-in.
TTerminationHold::TTerminationHold() {
    HoldMutex.lock();
    const sigset_t held = HeldSet();
    pthread_sigmask(SIG_BLOCK, &held, &State.OldMask);
    for (auto& state : States) {
        state = hsOpen;
    }
    Reach(hmOpened);
    for (size_t index = 0; index < HeldCount; ++index) {
        StandIn(index, held);
    }
    Reach(hmStoodIn);
}

TTerminationHold::~TTerminationHold() {
    for (size_t index = 0; index < HeldCount; ++index) {
        if (State.Replaced[index]) {
            sigaction(HeldSignals[index], &State.OldActions[index], nullptr);
        }
    }
    Reach(hmHandlersBack);
    for (size_t index = 0; index < HeldCount; ++index) {
        if (States[index].exchange(hsClosed) == hsNoted) {
            raise(HeldSignals[index]);
        }
    }
    Reach(hmClosed);
    pthread_sigmask(SIG_SETMASK, &State.OldMask, nullptr);
    HoldMutex.unlock();
}
