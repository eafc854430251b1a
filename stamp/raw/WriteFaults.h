#pragma once
// A seam for tests: a file system that stores only part of a write and then fails, and another
// program at work on the file just before a write. The programs never plan a fault, so every
// write of theirs goes through as the system makes it.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

struct TWriteFault {
    // Runs just before the write is made, as another program's doing on the file.
    std::function<void()> Before;
    // How many of the write's bytes reach the file, its first ones.
    size_t StoredBytes = std::numeric_limits<size_t>::max();
    // What the write gives once those bytes are stored; none lets it succeed. With an error the
    // write counts none of them stored, as a file system that fails a call it has carried out.
    std::error_code Error;
};

// The faults of the coming writes of the process (TRawFile::WriteAt calls), the first for the
// next write; a default TWriteFault lets its write through. Replaces what was planned before.
void PlanWriteFaults(std::vector<TWriteFault> faults);
// The fault the next write meets, taken from the plan; none once the plan is used up.
std::optional<TWriteFault> TakeWriteFault();
