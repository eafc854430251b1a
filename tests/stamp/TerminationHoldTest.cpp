// The termination hold: signals that arrive while it lives take effect when it ends, as the
// process had set them up. Each case runs in a child process, which the signals may end.

#include "TerminationHold.h"
#include "ChildProcess.h"
#include "FolderFixture.h"
#include "TestFiles.h"
#include "TestSeams.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// No core files from the SIGQUIT cases.
bool WithoutCoreFiles() {
    const rlimit none{0, 0};
    return setrlimit(RLIMIT_CORE, &none) == 0;
}

void Note(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text << '\n';
}

std::string TextOf(const fs::path& path) {
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line)) {
        text += line + '\n';
    }
    return text;
}

class TerminationHoldTest : public FolderFixture {
protected:
    fs::path Notes = Dir / "notes";
};

// Every signal whose default ends the process and that a handler can catch.
const int EndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                             SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                             SIGXFSZ, SIGPIPE, SIGIO,     SIGPWR,  SIGSTKFLT};

// The hold tells of the signal that it keeps back, and of none before it came.
TEST_F(TerminationHoldTest, EachSignalWaitsUntilTheHoldEnds) {
    std::vector<int> signals(std::begin(EndingSignals), std::end(EndingSignals));
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    for (const int signal : signals) {
        SCOPED_TRACE(signal);
        fs::remove(Notes);
        const int status = StatusOfChildRunning([&] {
            if (!WithoutCoreFiles()) {
                return 10;
            }
            {
                const TTerminationHold hold;
                if (hold.SignalArrived()) {
                    return 11;
                }
                raise(signal);
                if (!hold.SignalArrived()) {
                    return 12;
                }
                Note(Notes, "held");
            }
            Note(Notes, "lived on");
            return 0;
        });
        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(TextOf(Notes), "held\n");
    }
}

struct TNestedHoldCase {
    int Signal; // 0: none comes
    int Status;
    const char* Notes;
};

// A hold inside another on the same thread holds nothing of its own: a signal that arrives in it
// waits for the outer one, whose action before the signals runs once, before the signal ends
// the process, and only where a signal came.
TEST_F(TerminationHoldTest, InnerHoldWaitsForTheOuterWhoseActionRunsBeforeTheSignal) {
    static fs::path notes;
    notes = Notes;
    const TNestedHoldCase cases[] = {
        {SIGUSR1, 128 + SIGUSR1, "inner ended\nbefore the signal\n"},
        {0, 0, "inner ended\nlived on\n"},
    };
    for (const TNestedHoldCase& c : cases) {
        SCOPED_TRACE(c.Signal);
        fs::remove(Notes);
        const int status = StatusOfChildRunning([&] {
            {
                const TTerminationHold outer([] { Note(notes, "before the signal"); });
                {
                    const TTerminationHold inner;
                    if (c.Signal != 0) {
                        raise(c.Signal);
                    }
                }
                Note(notes, "inner ended");
            }
            Note(notes, "lived on");
            return 0;
        });
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(TextOf(Notes), c.Notes);
    }
}

// A signal sent to the process may go to any thread that does not block it: another thread
// must not let it end the process halfway either (a Qt program has several). The other thread
// here is the only one that takes SIGTERM, and only inside sigsuspend, which returns once its
// handler has run: the holder goes on when that has happened, not after a guess of a delay.
TEST_F(TerminationHoldTest, SignalToTheProcessWaitsWhileAnotherThreadTakesIt) {
    const int status = StatusOfChildRunning([&] {
        int ready[2];
        int taken[2];
        if (pipe(ready) != 0 || pipe(taken) != 0) {
            return 10;
        }
        std::thread other([&] {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigset_t waiting;
            pthread_sigmask(SIG_BLOCK, &term, &waiting);
            sigdelset(&waiting, SIGTERM);
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            sigsuspend(&waiting);
            (void)!write(taken[1], &byte, 1);
        });
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1) {
            return 11;
        }
        {
            // The hold blocks SIGTERM in this thread: the other one is left to take it.
            const TTerminationHold hold;
            kill(getpid(), SIGTERM);
            if (read(taken[0], &byte, 1) != 1) {
                return 12;
            }
            // Taken by the other thread, it is pending nowhere: only the stand-in's note tells.
            if (!hold.SignalArrived()) {
                return 13;
            }
            Note(Notes, "held");
        }
        Note(Notes, "lived on");
        other.join();
        return 0;
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(TextOf(Notes), "held\n");
}

volatile std::sig_atomic_t HandledCount = 0;
extern "C" void CountSignal(int) {
    HandledCount = HandledCount + 1;
}

// The process's own handler runs once, after the hold; an ignored signal stays ignored; the
// dispositions and the signal mask are as before.
TEST_F(TerminationHoldTest, TheProcessSetUpAppliesAfterTheHold) {
    const int status = StatusOfChildRunning([&] {
        HandledCount = 0;
        signal(SIGTERM, CountSignal);
        signal(SIGHUP, SIG_IGN);
        sigset_t before;
        pthread_sigmask(SIG_SETMASK, nullptr, &before);
        {
            const TTerminationHold hold;
            raise(SIGTERM);
            raise(SIGHUP);
            if (HandledCount != 0) {
                return 11;
            }
        }
        if (HandledCount != 1) {
            return 12;
        }
        struct sigaction term {
        }, hup{};
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGHUP, nullptr, &hup);
        if (term.sa_handler != CountSignal || hup.sa_handler != SIG_IGN) {
            return 13;
        }
        sigset_t after;
        pthread_sigmask(SIG_SETMASK, nullptr, &after);
        for (const int held : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            if (sigismember(&before, held) != sigismember(&after, held)) {
                return 14;
            }
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// One hold after another: the second holds as the first did.
TEST_F(TerminationHoldTest, HoldsFollowingEachOtherEachHold) {
    const int status = StatusOfChildRunning([&] {
        HandledCount = 0;
        signal(SIGINT, CountSignal);
        for (int round = 1; round <= 2; ++round) {
            const TTerminationHold hold;
            raise(SIGINT);
            if (HandledCount != round - 1) {
                return 10 + round;
            }
        }
        return HandledCount == 2 ? 0 : 13;
    });
    EXPECT_EQ(status, 0);
}

int BeforeSignalsCount = 0;

// A gap in a hold lets signals take effect at once, once the holder's action before them has
// run; after it the hold holds again. A gap inside a gap, or with no hold, does nothing.
TEST_F(TerminationHoldTest, GapLetsSignalsThroughAndTheHoldHoldsAgainAfterIt) {
    const int status = StatusOfChildRunning([&] {
        HandledCount = 0;
        BeforeSignalsCount = 0;
        signal(SIGINT, CountSignal);
        { const TTerminationHoldGap nothingHeld; }
        {
            const TTerminationHold hold([] { ++BeforeSignalsCount; });
            {
                const TTerminationHoldGap gap;
                if (BeforeSignalsCount != 1) {
                    return 11;
                }
                {
                    const TTerminationHoldGap inner;
                    raise(SIGINT);
                    if (HandledCount != 1) {
                        return 12;
                    }
                }
                raise(SIGINT);
                if (HandledCount != 2) {
                    return 13;
                }
            }
            raise(SIGINT);
            if (HandledCount != 2) {
                return 14;
            }
        }
        return HandledCount == 3 && BeforeSignalsCount == 2 ? 0 : 15;
    });
    EXPECT_EQ(status, 0);
}

// A signal whose default ends the process ends it in the gap, after the holder's action.
TEST_F(TerminationHoldTest, SignalInAGapEndsTheProcessThere) {
    static fs::path notes;
    notes = Notes;
    const int status = StatusOfChildRunning([&] {
        {
            const TTerminationHold hold([] { Note(notes, "owed lines out"); });
            const TTerminationHoldGap gap;
            raise(SIGTERM);
            Note(Notes, "lived on in the gap");
        }
        return 0;
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(TextOf(Notes), "owed lines out\n");
}

// A handler that another thread began for SIGINT runs its step late: at a moment of the end of
// the hold that set it, or of the start of the next hold, or between the two. Whatever the
// moment, the process's own handler runs once.
struct TLateHandlerCase {
    const char* Name;
    int Hold;           // the hold (1 or 2) at whose moment the step runs; 0: between them
    THoldMoment Moment; // with Hold 1 or 2
};

THoldMoment LateMoment = hmOpened;
int LateHold = 0;
int HoldsStarted = 0;

void RunLateStep(THoldMoment moment) {
    if (moment == hmOpened) {
        ++HoldsStarted;
    }
    if (HoldsStarted == LateHold && moment == LateMoment) {
        NoteHeldSignal(SIGINT);
    }
}

TEST_F(TerminationHoldTest, LateHandlerStepTakesEffectOnce) {
    const TLateHandlerCase cases[] = {
        {"first hold, stand-in set", 1, hmStoodIn},
        {"first hold ending, own handler back", 1, hmHandlersBack},
        {"first hold ending, no more notes", 1, hmClosed},
        {"between the holds", 0, hmOpened},
        {"second hold starting, not yet standing in", 2, hmOpened},
        {"second hold starting, stand-in set", 2, hmStoodIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int status = StatusOfChildRunning([&] {
            HandledCount = 0;
            signal(SIGINT, CountSignal);
            LateHold = c.Hold;
            LateMoment = c.Moment;
            SetHoldMomentHook(RunLateStep);
            { const TTerminationHold first; }
            if (c.Hold == 0) {
                NoteHeldSignal(SIGINT);
            }
            { const TTerminationHold second; }
            SetHoldMomentHook(nullptr);
            return HandledCount;
        });
        EXPECT_EQ(status, 1) << "times the process's own handler ran";
    }
}

} // namespace
