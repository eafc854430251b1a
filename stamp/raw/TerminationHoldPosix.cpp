#include "TerminationHold.h"

#include "TestSeams.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>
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

// The signals whose default ends the process and that a handler can catch: those a hold keeps
// back. Not held: the signals of a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, which a handler that returns would meet again at once, and SIGABRT, which
// abort() raises past any handler), and SIGKILL and SIGSTOP, which none can catch.
constexpr int FixedHeldSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The held signals with the real-time ones, whose range the C library decides at run time.
struct THeldSignals {
    int Numbers[NSIG];
    size_t Count = 0;

    THeldSignals() {
        for (const int signal : FixedHeldSignals) {
            Numbers[Count++] = signal;
        }
#ifdef SIGRTMIN
        for (int signal = SIGRTMIN; signal <= SIGRTMAX && Count < std::size(Numbers); ++signal) {
            Numbers[Count++] = signal;
        }
#endif
    }
    const int* begin() const {
        return Numbers;
    }
    const int* end() const {
        return Numbers + Count;
    }
};

const THeldSignals& HeldSignals() {
    static const THeldSignals held;
    return held;
}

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
// By signal number, so that the handler finds its own without a search.
std::atomic<unsigned char> States[NSIG] = {};
static_assert(std::atomic<unsigned char>::is_always_lock_free, "the handler may use only these");

// By signal number too.
struct THoldState {
    sigset_t OldMask;
    struct sigaction OldActions[NSIG];
    bool Replaced[NSIG];
    void (*BeforeSignals)();
};

std::mutex HoldMutex;
THoldState State;
// How many holds this thread has made that are still alive: only the outermost one holds.
thread_local int HoldDepth = 0;

void Reach(THoldMoment moment) {
    if (const THoldMomentHook hook = HoldMomentHook()) {
        hook(moment);
    }
}

extern "C" void NoteArrival(int signal) {
    NoteHeldSignal(signal);
}

sigset_t HeldSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : HeldSignals()) {
        sigaddset(&set, signal);
    }
    return set;
}

bool AnyHeldIn(const sigset_t& set) {
    for (const int signal : HeldSignals()) {
        if (sigismember(&set, signal) == 1) {
            return true;
        }
    }
    return false;
}

// A signal sent while this thread blocks it, and no other thread took it.
bool AnyHeldPending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && AnyHeldIn(pending);
}

// Signals the process ignores stay ignored; every other disposition is noted and replaced.
void StandIn(int signal, const sigset_t& held) {
    State.Replaced[signal] = false;
    if (sigaction(signal, nullptr, &State.OldActions[signal]) != 0 ||
        State.OldActions[signal].sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction noting {};
    noting.sa_handler = NoteArrival;
    noting.sa_mask = held;
    noting.sa_flags = SA_RESTART;
    State.Replaced[signal] = sigaction(signal, &noting, nullptr) == 0;
}

} // namespace

void NoteHeldSignal(int signal) {
    if (signal <= 0 || signal >= NSIG) {
        return;
    }
    unsigned char state = hsOpen;
    if (States[signal].compare_exchange_strong(state, hsNoted) || state == hsNoted) {
        return;
    }
    const int savedErrno = errno;
    kill(getpid(), signal);
    errno = savedErrno;
}

namespace {

// Notes are taken before the stand-in is set, and taken no more only after the old disposition
// is back: a handler that finds no hold taking notes never sends its signal to a stand-in.
void BeginHold(void (*beforeSignals)()) {
    HoldMutex.lock();
    State.BeforeSignals = beforeSignals;
    const sigset_t held = HeldSet();
    pthread_sigmask(SIG_BLOCK, &held, &State.OldMask);
    for (const int signal : HeldSignals()) {
        States[signal] = hsOpen;
    }
    Reach(hmOpened);
    for (const int signal : HeldSignals()) {
        StandIn(signal, held);
    }
    Reach(hmStoodIn);
}

void EndHold() {
    for (const int signal : HeldSignals()) {
        if (State.Replaced[signal]) {
            sigaction(signal, &State.OldActions[signal], nullptr);
        }
    }
    Reach(hmHandlersBack);
    sigset_t noted;
    sigemptyset(&noted);
    for (const int signal : HeldSignals()) {
        if (States[signal].exchange(hsClosed) == hsNoted) {
            sigaddset(&noted, signal);
        }
    }
    // The signals that arrived, noted by another thread's handler or pending in this thread's
    // mask, wait until the mask returns: what the holder wants done before they take effect is
    // done first.
    if (State.BeforeSignals != nullptr && (AnyHeldIn(noted) || AnyHeldPending())) {
        State.BeforeSignals();
    }
    for (const int signal : HeldSignals()) {
        if (sigismember(&noted, signal) == 1) {
            raise(signal);
        }
    }
    Reach(hmClosed);
    pthread_sigmask(SIG_SETMASK, &State.OldMask, nullptr);
    HoldMutex.unlock();
}

} // namespace

TTerminationHold::TTerminationHold(void (*beforeSignals)()) {
    if (HoldDepth++ > 0) {
        return;
    }
    BeginHold(beforeSignals);
}

TTerminationHold::~TTerminationHold() {
    if (--HoldDepth > 0) {
        return;
    }
    EndHold();
}

TTerminationHoldGap::TTerminationHoldGap() : FDepth(HoldDepth) {
    if (FDepth == 0) {
        return;
    }
    HoldDepth = 0;
    FBeforeSignals = State.BeforeSignals;
    if (FBeforeSignals != nullptr) {
        FBeforeSignals();
    }
    EndHold();
}

TTerminationHoldGap::~TTerminationHoldGap() {
    if (FDepth > 0) {
        HoldDepth = FDepth;
        BeginHold(FBeforeSignals);
    }
}

// Another thread's stand-in notes what it takes; what was sent to this thread, or to the process
// while every thread blocks it, waits in the pending set.
bool TTerminationHold::SignalArrived() const {
    for (const int signal : HeldSignals()) {
        if (States[signal].load(std::memory_order_relaxed) == hsNoted) {
            return true;
        }
    }
    return AnyHeldPending();
}
