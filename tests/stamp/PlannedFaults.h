#pragma once
// The write-fault seam as the stamp tests plan it: writes that go through, writes that store a
// few bytes and fail, and a field's bytes afterwards written as a pattern of old and new.

#include "StampFile.h"
#include "TestFiles.h"
#include "TestSeams.h"

#include <string_view>
#include <vector>

const std::error_code StorageFault = std::make_error_code(std::errc::io_error);

// A write that goes through as the system makes it.
inline TWriteFault Passes() {
    return {};
}

// A write that stores its first `bytes` and then fails.
inline TWriteFault Stores(size_t bytes) {
    return {{}, bytes, StorageFault};
}

// A field's four bytes after a case, low byte first: 'O' the old value's, 'N' the new one's.
inline TBytes FieldAfter(int32_t oldValue, int32_t newValue, std::string_view pattern) {
    const TStampFieldBytes oldBytes = StampFieldBytes(oldValue);
    const TStampFieldBytes newBytes = StampFieldBytes(newValue);
    TBytes bytes;
    for (size_t index = 0; index < oldBytes.size(); ++index) {
        bytes.push_back(pattern[index] == 'N' ? newBytes[index] : oldBytes[index]);
    }
    return bytes;
}

// Until it goes, the writes meet the planned faults; then every write goes through again.
class TPlannedFaults {
public:
    explicit TPlannedFaults(std::vector<TWriteFault> faults) { PlanWriteFaults(std::move(faults)); }
    ~TPlannedFaults() { PlanWriteFaults({}); }
    TPlannedFaults(const TPlannedFaults&) = delete;
    TPlannedFaults& operator=(const TPlannedFaults&) = delete;
};
