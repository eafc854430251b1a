#pragma once
// POSIX only: a lock that another program takes on a file's own bytes (as file servers and
// editors do), held in a process of its own until it is let go.

#include <filesystem>
#include <vector>

#include <sys/types.h>

enum TLockCall {
    lcProcess,         // fcntl(F_SETLK): a lock of the process
    lcOpenDescription, // fcntl(F_OFD_SETLK): a lock of the open file
};

struct TOtherLockKind {
    const char* Name;
    TLockCall Call;
    bool Exclusive;
};

// Read and write locks through either call.
std::vector<TOtherLockKind> EveryOtherLockKind();

class TOtherProgramsLock {
public:
    // A read lock (exclusive false) or write lock over every byte the file holds now.
    TOtherProgramsLock(const std::filesystem::path& path, const TOtherLockKind& kind);
    // Lets go: the holder ends.
    ~TOtherProgramsLock();
    TOtherProgramsLock(const TOtherProgramsLock&) = delete;
    TOtherProgramsLock& operator=(const TOtherProgramsLock&) = delete;

    // The holder got its lock and holds it.
    bool Held() const { return FHeld; }

private:
    pid_t FHolder = -1;
    int FRelease = -1; // closing it lets the holder go
    bool FHeld = false;
};
