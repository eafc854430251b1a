#pragma once
// Keeps the termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows the console's
// Ctrl+C, Ctrl+Break and close events) from ending the process while it lives, and lets the
// ones that arrived meanwhile take effect when it ends: a stamp is then whole or untouched.
// Whatever the process had set up for them (default, a handler of its own, ignoring) applies
// afterwards as it would have. Holds never overlap: a second one waits for the first to end.

class TTerminationHold {
public:
    TTerminationHold();
    ~TTerminationHold();
    TTerminationHold(const TTerminationHold&) = delete;
    TTerminationHold& operator=(const TTerminationHold&) = delete;
};
