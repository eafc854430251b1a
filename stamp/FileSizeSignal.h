#pragma once
// What a file size limit (a shell's `ulimit -f`, a service's LimitFSIZE) does to a write past it:
// besides failing with EFBIG, the system sends SIGXFSZ, whose default ends the program at once,
// without a word and in the middle of a stamp.

// Called first thing in main: ignored, the signal leaves only the failed write, which the
// program reports like any other. Where there is no such signal (Windows) it does nothing.
void IgnoreFileSizeSignal();
