#pragma once
// What the tool tests know of client files: their bytes through TestFiles.h, and the file sizes
// around the version field that the show and set tests both try.

#include "StampFile.h"
#include "TestFiles.h"

#include <cstdint>
#include <vector>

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
