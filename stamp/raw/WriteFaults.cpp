/*
 * One mutex-guarded queue serves writes on every thread and file, each WriteAt call removing the
 * front fault if any.
 */
#include "WriteFaults.h"

#include <deque>
#include <mutex>

namespace {

std::mutex PlanMutex;
std::deque<TWriteFault> Plan;

} // namespace

void PlanWriteFaults(std::vector<TWriteFault> faults) {
    const std::lock_guard<std::mutex> lock(PlanMutex);
    Plan.assign(std::make_move_iterator(faults.begin()), std::make_move_iterator(faults.end()));
}

std::optional<TWriteFault> TakeWriteFault() {
    const std::lock_guard<std::mutex> lock(PlanMutex);
    if (Plan.empty()) {
        return std::nullopt;
    }
    // The caller runs Before after this lock is released, so Before may itself write or plan
    // faults.
    TWriteFault fault = std::move(Plan.front());
    Plan.pop_front();
    return fault;
}
