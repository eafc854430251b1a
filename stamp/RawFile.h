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
    // (a directory, FIFO, socket or device) is refused without waiting on it.
    std::error_code Open(const std::filesystem::path& path, TMode mode);
    int64_t Size() const { return FSize; }
    // Reads up to count bytes at offset; gives how many arrived.
    size_t ReadAt(int64_t offset, void* buffer, size_t count, std::error_code& error);
    std::error_code WriteAt(int64_t offset, const void* buffer, size_t count);
    // Forces what was written down to storage.
    std::error_code Flush();
    std::error_code Close();

private:
#ifdef _WIN32
    void* FHandle = nullptr;
#else
    int FDescriptor = -1;
#endif
    int64_t FSize = 0;
};
