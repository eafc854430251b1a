#include "TestSeams.h"

#include <deque>
#include <mutex>

namespace {

// The one lock of every seam's setting (see TestSeams.h).
std::mutex SeamMutex;
std::deque<TWriteFault> WriteFaultPlan;
#ifndef _WIN32
THoldMomentHook MomentHook = nullptr;
#endif

} // namespace

void PlanWriteFaults(std::vector<TWriteFault> faults) {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    WriteFaultPlan.assign(std::make_move_iterator(faults.begin()),
                          std::make_move_iterator(faults.end()));
}

std::optional<TWriteFault> TakeWriteFault() {
    const std::lock_guard<std::mutex> lock(SeamMutex);
    if (WriteFaultPlan.empty()) {
        return std::nullopt;
    }
    TWriteFault fault = std::move(WriteFaultPlan.front());
    WriteFaultPlan.pop_front();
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
