#pragma once
// Keeps the termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows the console's
// Ctrl+C, Ctrl+Break and close events) from ending the process while it lives, and lets the
// ones that arrived meanwhile take effect when it ends: a stamp is then whole or untouched.
// Whatever the process had set up for them (default, a handler of its own, ignoring) applies
// afterwards as it would have, once for each signal that arrived, whichever thread took it and
// however its handler met the hold's start or end. Holds never overlap: a second one waits for
// the first to end.

class TTerminationHold {
public:
    TTerminationHold();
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
