#include "RawFile.h"

#include "StampError.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Where this program's lock lies: one byte no file reaches, as on Windows, so that other
// programs' locks of the file's own bytes never meet it. A lock from some byte "to the end"
// (length 0) reaches it all the same.
constexpr off_t LockOffset = std::numeric_limits<off_t>::max() - 1;

// An open-file-description lock: it belongs to this open file, not to the process, so it neither
// mixes with locks the process holds elsewhere nor lingers after Close. Where the system has
// none, a flock() lock, which belongs to the open file too but covers the whole file.
int TryOwnLock(int descriptor, bool exclusive) {
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = LockOffset;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock);
#else
    return ::flock(descriptor, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
}

// What the file layer asks of a file: its type, mode and size, and never its times. On a file
// system with fine-grained timestamps, a look at a file's times has its next change take a
// fresh time, so that each write changes the file's metadata and its fsync commits the journal;
// unasked, a write within the clock's tick leaves the time as any other program's write does.
struct TFileStatus {
    mode_t Mode = 0;
    int64_t Size = 0;
};

#ifdef STATX_SIZE
constexpr unsigned StatusFields = STATX_TYPE | STATX_MODE | STATX_SIZE;

int StatusOf(int directory, const char* path, int flags, TFileStatus& status) {
    struct statx info {};
    if (::statx(directory, path, flags, StatusFields, &info) != 0) {
        return -1;
    }
    status = {info.stx_mode, static_cast<int64_t>(info.stx_size)};
    return 0;
}

int StatusOfPath(const char* path, TFileStatus& status) {
    return StatusOf(AT_FDCWD, path, 0, status);
}

int StatusOfDescriptor(int descriptor, TFileStatus& status) {
    return StatusOf(descriptor, "", AT_EMPTY_PATH, status);
}
#else
int StatusFrom(int result, const struct stat& info, TFileStatus& status) {
    if (result == 0) {
        status = {info.st_mode, static_cast<int64_t>(info.st_size)};
    }
    return result;
}

int StatusOfPath(const char* path, TFileStatus& status) {
    struct stat info {};
    return StatusFrom(::stat(path, &info), info, status);
}

int StatusOfDescriptor(int descriptor, TFileStatus& status) {
    struct stat info {};
    return StatusFrom(::fstat(descriptor, &info), info, status);
}
#endif

} // namespace

TRawFile::~TRawFile() {
    Close();
}

std::error_code TRawFile::Open(const std::filesystem::path& path, TMode mode) {
    // Refuse anything but a regular file before opening it: opening a FIFO would wait for a
    // writer, and opening some devices has effects of its own.
    TFileStatus info;
    if (StatusOfPath(path.c_str(), info) != 0) {
        return LastError();
    }
    if (!S_ISREG(info.Mode)) {
        return S_ISDIR(info.Mode) ? std::make_error_code(std::errc::is_a_directory)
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
    if (StatusOfDescriptor(FDescriptor, info) != 0) {
        error = LastError();
    } else if (!S_ISREG(info.Mode)) {
        error = make_error_code(TStampError::NotRegularFile);
    } else if (mode == fmReadWrite && (info.Mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Root may open such a file for writing; its mode still says nobody is to write it.
        error = make_error_code(TStampError::ReadOnlyFile);
    }
    if (error) {
        Close();
        return error;
    }
    FMode = mode;
    FSize = info.Size;
    return {};
}

std::error_code TRawFile::UpdateSize() {
    TFileStatus info;
    if (StatusOfDescriptor(FDescriptor, info) != 0) {
        return LastError();
    }
    FSize = info.Size;
    return {};
}

std::error_code TRawFile::TryLock() {
    while (TryOwnLock(FDescriptor, FMode == fmReadWrite) != 0) {
        if (errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK) {
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
        if (errno != EINTR) {
            return LastError();
        }
    }
    return {};
}

std::error_code TRawFile::Reserve(int64_t offset, int64_t count) {
#ifdef __linux__
    while (::fallocate(FDescriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(count)) != 0) {
        // A file system that cannot allocate ahead gets the write unprepared.
        if (errno == EOPNOTSUPP || errno == ENOSYS) {
            return {};
        }
        if (errno != EINTR) {
            return LastError();
        }
    }
#else
    (void)offset;
    (void)count;
#endif
    return {};
}

namespace {

// Whether some of the bytes lie in a hole, where a write needs a block the file does not have.
bool InAHole(int descriptor, int64_t offset, int64_t count) {
#ifdef SEEK_DATA
    const off_t data = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        // No data from there on: the rest of the file is a hole.
        return errno == ENXIO;
    }
    if (data > offset) {
        return true;
    }
    const off_t hole = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_HOLE);
    return hole >= 0 && hole < offset + count;
#else
    (void)descriptor;
    (void)offset;
    (void)count;
    return false;
#endif
}

} // namespace

std::error_code TRawFile::RoomToReserve(int64_t offset, int64_t count) const {
    if (!InAHole(FDescriptor, offset, count)) {
        return {};
    }
    struct statvfs space {};
    if (::fstatvfs(FDescriptor, &space) != 0) {
        return {};
    }
    // Root may take the blocks a file system keeps back for it.
    const auto freeBlocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return freeBlocks == 0 ? std::make_error_code(std::errc::no_space_on_device)
                           : std::error_code{};
}

std::error_code TRawFile::RoomToWrite(int64_t offset, int64_t count) const {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return {};
    }
    return static_cast<uint64_t>(offset + count) > static_cast<uint64_t>(limit.rlim_cur)
               ? std::make_error_code(std::errc::file_too_large)
               : std::error_code{};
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

size_t TRawFile::WriteOnce(int64_t offset, const char* buffer, size_t count,
                           std::error_code& error) {
    for (;;) {
        const ssize_t put = ::pwrite(FDescriptor, buffer, count, static_cast<off_t>(offset));
        if (put >= 0) {
            return static_cast<size_t>(put);
        }
        if (errno != EINTR) {
            error = LastError();
            return 0;
        }
    }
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
