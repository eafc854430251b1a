#pragma once
// How long a reader or writer waits for a writer of this program to finish with the same file
// before it gives up: the core waits this long, and the command line's help tells it.

#include <chrono>

constexpr auto LockWaitLimit = std::chrono::seconds(5);
