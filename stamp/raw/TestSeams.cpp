#include "TestSeams.h"

#include <deque>
#include <mutex>

namespace {

// The one lock of every seam's setting (see TestSeams.h).
std::mutex SeamMutex;

// Never destroyed: every write takes its fault from here, and a write on a thread that the window
// leaves running may still come after the program's statics have gone.
std::deque<TWriteFault>& WriteFaultPlan() {
    static auto* const plan = new std::deque<TWriteFault>;
    return *plan;
}
#ifndef _WIN32
THoldMomentHook MomentHook = nullptr;
#endif

} // namespace

void PlanWriteFaults(std::vector<TWriteFault> faults) {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    WriteFaultPlan().assign(std::make_move_iterator(faults.begin()),
                            std::make_move_iterator(faults.end()));
}

std::optional<TWriteFault> TakeWriteFault() {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    std::deque<TWriteFault>& plan = WriteFaultPlan();
    if (plan.empty()) {
        return std::nullopt;
    }
    TWriteFault fault = std::move(plan.front());
    plan.pop_front();
    return fault;
}

#ifndef _WIN32
void SetHoldMomentHook(THoldMomentHook hook) {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    MomentHook = hook;
}

THoldMomentHook HoldMomentHook() {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    return MomentHook;
}
#endif
