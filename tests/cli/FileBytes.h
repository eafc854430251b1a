#pragma once
// Comparing whole client files byte for byte without printing megabytes on a failure.

#include "StampFile.h"
#include "TestFiles.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using TBytes = std::vector<unsigned char>;

// Empty when both are the same; otherwise where they first part.
inline std::string DifferenceOf(const TBytes& expected, const TBytes& actual) {
    if (expected.size() != actual.size()) {
        return "size " + std::to_string(actual.size()) + " instead of " +
               std::to_string(expected.size());
    }
    for (size_t index = 0; index < expected.size(); ++index) {
        if (expected[index] != actual[index]) {
            std::ostringstream text;
            text << "first difference at offset " << index << ": " << int{actual[index]}
                 << " instead of " << int{expected[index]};
            return text.str();
        }
    }
    return {};
}

// Client files at and around the length that just holds the version field; a read or write
// either works on all of them (exit status 0) or fails to locate the field (3).
struct TSizeCase {
    int64_t Size;
    int ExitStatus;
};

inline std::vector<TSizeCase> SizesAroundTheVersionField() {
    return {
        {0, 3},
        {CheckFieldOffset + StampFieldSize, 3},
        {FileEndingWithVersion - 1, 3},
        {FileEndingWithVersion, 0},
        {FileEndingWithVersion + 1, 0},
    };
}
