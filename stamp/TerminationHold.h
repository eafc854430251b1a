#pragma once
// Keeps the signals that would end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and
// every other one a handler can catch, but not those of a fault in the program itself; on
// Windows the console's Ctrl+C, Ctrl+Break and close events) from ending it while the hold lives,
// and lets the ones that arrived meanwhile take effect when it ends: a stamp is then whole or
// untouched. Whatever the process had set up for them (default, a handler of its own, ignoring)
// applies afterwards as it would have, once for each signal that arrived, whichever thread took
// it and however its handler met the hold's start or end. Holds of different threads never
// overlap: a second one waits for the first to end. A hold made while the same thread holds
// already does nothing: the outer one holds for both.

class TTerminationHold {
public:
    // `beforeSignals`, where given, runs as the hold ends when a held signal arrived, before it
    // takes effect: to write out what the process owes its reader, say.
    explicit TTerminationHold(void (*beforeSignals)() = nullptr);
    ~TTerminationHold();
    TTerminationHold(const TTerminationHold&) = delete;
    TTerminationHold& operator=(const TTerminationHold&) = delete;
};

#ifndef _WIN32
// A seam for tests. A handler that another thread began may run its one step at any moment of a
// hold's start or end; a test runs that step (NoteHeldSignal) at the moment of its choice from
// the hook, which the programs never set.
enum THoldMoment {
    hmOpened,       // start: the hold takes notes, its stand-in handler is not yet set
    hmStoodIn,      // start: the stand-in handler is set
    hmHandlersBack, // end: the process's own dispositions are back, the hold still takes notes
    hmClosed,       // end: the hold takes no more notes and has raised those it took
};
using THoldMomentHook = void (*)(THoldMoment moment);
void SetHoldMomentHook(THoldMomentHook hook);
// The stand-in handler's step, as the system runs it for a signal that arrives during a hold.
void NoteHeldSignal(int signal);
#endif
