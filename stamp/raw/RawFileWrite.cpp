// Writing at an offset, shared by every platform: the loop over the system's write, and the
// seam through which tests make that write stop short.

#include "RawFile.h"

#include "TestSeams.h"

#include <algorithm>

size_t TRawFile::WriteAt(int64_t offset, const void* buffer, size_t count, std::error_code& error) {
    const char* bytes = static_cast<const char*>(buffer);
    std::optional<TWriteFault> fault = TakeWriteFault();
    if (!fault) {
        return WriteAll(offset, bytes, count, error);
    }
    if (fault->Before) {
        fault->Before();
    }
    const size_t stored = WriteAll(offset, bytes, std::min(count, fault->StoredBytes), error);
    if (error || !fault->Error) {
        return stored;
    }
    error = fault->Error;
    return 0;
}

size_t TRawFile::WriteAll(int64_t offset, const char* buffer, size_t count,
                          std::error_code& error) {
    size_t done = 0;
    while (done < count) {
        const size_t put =
            WriteOnce(offset + static_cast<int64_t>(done), buffer + done, count - done, error);
        if (error) {
            break;
        }
        // A system that takes no byte and reports no error would be asked for ever.
        if (put == 0) {
            error = std::make_error_code(std::errc::io_error);
            break;
        }
        done += put;
    }
    return done;
}
