#pragma once
// The core's seams for tests, all in one place: process-wide settings through which a test makes
// a write fail part way or runs a step at a chosen moment of a termination hold. The programs
// never set them, so each does nothing there.
//
// One locking rule for every seam: its setting is stored and taken under the seams' one lock,
// and what it hands over (a fault's step, a hook) runs only after that lock is let go, so that
// it may use the core, and reach a seam again, without waiting on itself.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

// Writes: a file system that stores only part of a write and then fails, and another program
// at work on the file just before a write.
struct TWriteFault {
    // Runs just before the write is made, as another program's doing on the file.
    std::function<void()> Before;
    // How many of the write's bytes reach the file, its first ones.
    size_t StoredBytes = std::numeric_limits<size_t>::max();
    // What the write gives once those bytes are stored; none lets it succeed. With an error the
    // write counts none of them stored, as a file system that fails a call it has carried out.
    std::error_code Error;
};

// The faults of the coming writes of the process (TRawFile::WriteAt calls), the first for the
// next write; a default TWriteFault lets its write through. Replaces what was planned before.
void PlanWriteFaults(std::vector<TWriteFault> faults);
// The fault the next write meets, taken from the plan; none once the plan is used up.
std::optional<TWriteFault> TakeWriteFault();

#ifndef _WIN32
// The termination hold: a handler that another thread began may run its one step at any moment
// of a hold's start or end; a test runs that step (NoteHeldSignal) at the moment of its choice
// from the hook.
enum THoldMoment {
    hmOpened,       // start: the hold takes notes, its stand-in handler is not yet set
    hmStoodIn,      // start: the stand-in handler is set
    hmHandlersBack, // end: the process's own dispositions are back, the hold still takes notes
    hmClosed,       // end: the hold takes no more notes and has raised those it took
};
using THoldMomentHook = void (*)(THoldMoment moment);
void SetHoldMomentHook(THoldMomentHook hook);
// The hook set now, if any, for the hold to call at each moment.
THoldMomentHook HoldMomentHook();
// The stand-in handler's step, as the system runs it for a signal that arrives during a hold.
void NoteHeldSignal(int signal);
#endif
