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

    // Whether a signal that the hold keeps back has arrived: a hold that spans several pieces of
    // work asks between them, and ends, so that the signal takes effect without waiting for the
    // rest. Costs no more than one look at the pending signals.
    bool SignalArrived() const;
};

// A wait inside a hold that is no part of what the hold keeps whole, such as another writer's
// lock before anything of the file is written: the thread's hold lets go while it lives, as if
// it had ended (what its `beforeSignals` does is done first, signal or not, since a signal may
// now take effect at any moment), and holds again afterwards. Without a hold, or inside another
// gap, it does nothing.
class TTerminationHoldGap {
public:
    TTerminationHoldGap();
    ~TTerminationHoldGap();
    TTerminationHoldGap(const TTerminationHoldGap&) = delete;
    TTerminationHoldGap& operator=(const TTerminationHoldGap&) = delete;

private:
    // The holds the thread had made, none while the gap lives: a hold made in it holds on its own.
    int FDepth;
    void (*FBeforeSignals)() = nullptr;
};
