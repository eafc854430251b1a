#include "SideBySide.h"

#include <system_error>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace {

#ifdef __linux__

// A new thread is queued on its creator's processor, which here goes straight on reading, and
// waits there until the scheduler next spreads the work, up to one of its ticks (4 ms here, a
// third of the read of a 256 MiB file). Kept off that processor it starts on another at once.
// Where the caller may run on one processor only, the thread keeps the caller's.
void KeepOffCallersProcessor(std::jthread& thread) {
    cpu_set_t allowed;
    const int current = sched_getcpu();
    if (current < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    CPU_CLR(static_cast<size_t>(current), &allowed);
    if (CPU_COUNT(&allowed) > 0) {
        pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
    }
}

#else

void KeepOffCallersProcessor(std::jthread&) {}

#endif

} // namespace

void RunSideBySide(const std::function<void()>& here, const std::function<void()>& aside) {
    std::jthread beside;
    try {
        beside = std::jthread(aside);
    } catch (const std::system_error&) {
        // No thread to be had (the process's limit reached): the work is the same, only later.
        here();
        aside();
        return;
    }
    KeepOffCallersProcessor(beside);
    here();
}
