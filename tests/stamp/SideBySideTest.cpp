// Two pieces of work at once: both run, the call returns only once the other thread's has ended,
// and on Linux that thread starts away from the processor the caller is busy on.

#include "SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace {

TEST(SideBySideTest, BothPiecesRunAndTheCallWaitsForTheOtherThread) {
    bool hereRan = false;
    std::atomic<bool> asideEnded = false;
    std::thread::id asideThread;
    RunSideBySide([&] { hereRan = true; },
                  [&] {
                      // Long enough that a call returning without waiting would see it unfinished.
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      asideThread = std::this_thread::get_id();
                      asideEnded = true;
                  });
    EXPECT_TRUE(hereRan);
    EXPECT_TRUE(asideEnded) << "the call returned before the other thread's work ended";
    EXPECT_NE(asideThread, std::this_thread::get_id());
}

#ifdef __linux__

int ProcessorsAllowed() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

// The caller is held to two processors, so that which of them it runs on does not matter: the
// other thread may use only the one the caller is not on. Held to one, it keeps the caller's.
TEST(SideBySideTest, TheOtherThreadIsKeptOffTheCallersProcessor) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) {
        GTEST_SKIP() << "the test may run on one processor only";
    }
    const auto heldTo = [&](int count) {
        cpu_set_t held;
        CPU_ZERO(&held);
        for (size_t cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&held) < count; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &held);
            }
        }
        return held;
    };
    const struct {
        int CallerProcessors;
        int OtherThreadProcessors;
    } cases[] = {{2, 1}, {1, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.CallerProcessors);
        int callerAfter = 0;
        int aside = 0;
        // On a thread of its own, so that the test's thread keeps its processors.
        std::thread([&] {
            const cpu_set_t held = heldTo(each.CallerProcessors);
            ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof held, &held), 0);
            // The caller settles the other thread's processors before its own work begins.
            std::atomic<bool> hereBegun = false;
            RunSideBySide([&] { hereBegun = true; },
                          [&] {
                              while (!hereBegun) {
                                  std::this_thread::yield();
                              }
                              aside = ProcessorsAllowed();
                          });
            callerAfter = ProcessorsAllowed();
        }).join();
        EXPECT_EQ(aside, each.OtherThreadProcessors);
        EXPECT_EQ(callerAfter, each.CallerProcessors) << "the caller's own processors changed";
    }
}

#endif

} // namespace
