#pragma once
// Two pieces of work at once, for reading a large file through on two threads.

#include <functional>

// Runs `aside` on a thread of its own while `here` runs on the caller's, and returns once both
// have ended; where no thread can be started, runs `aside` after `here`, on the caller's. On Linux
// the thread is kept off the processor the caller was on when it started it, where another
// processor is allowed.
void RunSideBySide(const std::function<void()>& here, const std::function<void()>& aside);
