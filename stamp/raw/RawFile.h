#pragma once
// A thin, platform-specific handle on a regular file that reads and writes at 64-bit offsets.
// Nothing is buffered: each call reaches the operating system, so only the bytes asked for move.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

class TRawFile {
public:
    enum TMode { fmRead, fmReadWrite };

    TRawFile() = default;
    TRawFile(const TRawFile&) = delete;
    TRawFile& operator=(const TRawFile&) = delete;
    ~TRawFile();

    // Opens an existing regular file without creating, truncating or locking it. Anything else
    // (a directory, FIFO, socket or device) is refused without waiting on it, and so is writing
    // a file whose mode or attribute says it is read-only, whatever the user's privileges.
    std::error_code Open(const std::filesystem::path& path, TMode mode);
    // The size as found at the last Open or UpdateSize.
    int64_t Size() const { return FSize; }
    std::error_code UpdateSize();
    // Takes this program's own lock on the file, on one byte far past any file's end, where no
    // other program's lock of the file's bytes reaches: exclusive for a file opened for writing
    // (a writer), shared for one opened for reading (a reader, who so waits for writers but not
    // for other readers). Where another open file holds a lock that conflicts, gives
    // std::errc::resource_unavailable_try_again at once. The lock goes with Close.
    std::error_code TryLock();
    // Makes sure storage is allocated for the bytes at offset, so a later write there cannot
    // fail for want of room; the file's length is kept. Where the system offers no such thing,
    // nothing is done.
    std::error_code Reserve(int64_t offset, int64_t count);
    // What Reserve, and what WriteAt, would meet for want of room at those bytes, found without
    // either: ENOSPC for bytes in a hole of a file system without a free block, EFBIG for bytes
    // past the process's file size limit. Nothing where the system cannot tell.
    std::error_code RoomToReserve(int64_t offset, int64_t count) const;
    std::error_code RoomToWrite(int64_t offset, int64_t count) const;
    // Reads up to count bytes at offset; gives how many arrived. Reads may run on several
    // threads at once.
    size_t ReadAt(int64_t offset, void* buffer, size_t count, std::error_code& error);
    // Writes count bytes at offset; gives how many reached the file, all of them unless error
    // is set. After an error the count is a lower bound only: a file system may store bytes and
    // still fail the call, which then counts none of them. Tests make writes fail so through the
    // seam in TestSeams.h.
    size_t WriteAt(int64_t offset, const void* buffer, size_t count, std::error_code& error);
    // Forces what was written down to storage.
    std::error_code Flush();
    std::error_code Close();

private:
    // The write as the system makes it, call after call until every byte is stored or one fails.
    size_t WriteAll(int64_t offset, const char* buffer, size_t count, std::error_code& error);
    // One call of the system's write: how many bytes it took, none with error set when it failed.
    size_t WriteOnce(int64_t offset, const char* buffer, size_t count, std::error_code& error);

#ifdef _WIN32
    void* FHandle = nullptr;
    bool FLocked = false;
#else
    int FDescriptor = -1;
#endif
    TMode FMode = fmRead;
    int64_t FSize = 0;
};
