#include "RawFile.h"

#include "StampFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

TRawFile::~TRawFile() {
    Close();
}

std::error_code TRawFile::Open(const std::filesystem::path& path, TMode mode) {
    // Refuse anything but a regular file before opening it: opening a FIFO would wait for a
    // writer, and opening some devices has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return LastError();
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                     : make_error_code(TStampError::NotRegularFile);
    }
    // O_NONBLOCK keeps the open from waiting should the path be swapped for a FIFO meanwhile;
    // it has no effect on a regular file.
    const int access = mode == fmReadWrite ? O_RDWR : O_RDONLY;
    FDescriptor = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (FDescriptor < 0) {
        return LastError();
    }
    std::error_code error;
    if (::fstat(FDescriptor, &info) != 0) {
        error = LastError();
    } else if (!S_ISREG(info.st_mode)) {
        error = make_error_code(TStampError::NotRegularFile);
    }
    if (error) {
        Close();
        return error;
    }
    FSize = info.st_size;
    return {};
}

size_t TRawFile::ReadAt(int64_t offset, void* buffer, size_t count, std::error_code& error) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(FDescriptor, static_cast<char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = LastError();
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

std::error_code TRawFile::WriteAt(int64_t offset, const void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put =
            ::pwrite(FDescriptor, static_cast<const char*>(buffer) + done, count - done,
                     static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return LastError();
        }
        if (put == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        done += static_cast<size_t>(put);
    }
    return {};
}

std::error_code TRawFile::Flush() {
    if (::fsync(FDescriptor) != 0) {
        return LastError();
    }
    return {};
}

std::error_code TRawFile::Close() {
    if (FDescriptor < 0) {
        return {};
    }
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    // After close() fails the descriptor is gone all the same, so it is never retried.
    if (::close(descriptor) != 0) {
        return LastError();
    }
    return {};
}
