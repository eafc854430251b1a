#include "RawFile.h"

#include "LongPathWin32.h"
#include "StampError.h"

#include <windows.h>

#include <cstdint>

namespace {

std::error_code LastError() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

OVERLAPPED AtOffset(int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return position;
}

// Where this program's lock lies: a byte no file reaches.
constexpr int64_t WriterLockOffset = INT64_MAX - 1;

int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return static_cast<int64_t>(uint64_t{information.nFileSizeHigh} << 32 |
                                information.nFileSizeLow);
}

// Why CreateFileW refused: a folder and a read-only file are told as such, as on POSIX.
std::error_code OpenFailure(const std::wstring& path, TRawFile::TMode mode) {
    const std::error_code error = LastError();
    if (error.value() != ERROR_ACCESS_DENIED) {
        return error;
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (mode == TRawFile::fmReadWrite && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return make_error_code(TStampError::ReadOnlyFile);
    }
    return error;
}

// Each call moves at most this many bytes; the stamp fields are far smaller.
DWORD Chunk(size_t count) {
    return count > 0x10000000u ? 0x10000000u : static_cast<DWORD>(count);
}

} // namespace

TRawFile::~TRawFile() {
    Close();
}

std::error_code TRawFile::Open(const std::filesystem::path& path, TMode mode) {
    const DWORD access = mode == fmReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Share everything: the file stays usable by other programs while it is open here.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Clients deep in build trees have paths past the system's usual limit.
    const std::wstring systemPath = ExtendedLengthPath(path.native());
    HANDLE handle = ::CreateFileW(systemPath.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return OpenFailure(systemPath, mode);
    }
    FHandle = handle;
    // Pipes and character devices (CON, NUL, COM1) are not client files.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        Close();
        return make_error_code(TStampError::NotRegularFile);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        const std::error_code error = LastError();
        Close();
        return error;
    }
    // Windows itself refuses to open a read-only file for writing, but Wine run by root does
    // not, as root may write any file; the attribute is honoured here all the same.
    if (mode == fmReadWrite && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        Close();
        return make_error_code(TStampError::ReadOnlyFile);
    }
    FMode = mode;
    FSize = SizeOf(information);
    return {};
}

std::error_code TRawFile::UpdateSize() {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(FHandle, &information)) {
        return LastError();
    }
    FSize = SizeOf(information);
    return {};
}

std::error_code TRawFile::TryLock() {
    // Windows locks are mandatory for the bytes they cover, so the lock covers one byte far past
    // the end of any client: other programs still read and write the whole file, and only the
    // readers and writers that ask for this lock wait for each other.
    OVERLAPPED position = AtOffset(WriterLockOffset);
    const DWORD kind = FMode == fmReadWrite ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!::LockFileEx(FHandle, kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position)) {
        if (::GetLastError() == ERROR_LOCK_VIOLATION) {
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
        return LastError();
    }
    FLocked = true;
    return {};
}

// Windows allocates a file's clusters as it grows, unless the file is sparse, which clients
// are not: there is nothing to reserve.
std::error_code TRawFile::Reserve(int64_t, int64_t) {
    return {};
}

// Nothing to reserve, as above, and no file size limit of the process's.
std::error_code TRawFile::RoomToReserve(int64_t, int64_t) const {
    return {};
}

std::error_code TRawFile::RoomToWrite(int64_t, int64_t) const {
    return {};
}

size_t TRawFile::ReadAt(int64_t offset, void* buffer, size_t count, std::error_code& error) {
    size_t done = 0;
    while (done < count) {
        OVERLAPPED position = AtOffset(offset + static_cast<int64_t>(done));
        DWORD got = 0;
        if (!::ReadFile(FHandle, static_cast<char*>(buffer) + done, Chunk(count - done), &got,
                        &position)) {
            if (::GetLastError() != ERROR_HANDLE_EOF) {
                error = LastError();
            }
            break;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

size_t TRawFile::WriteOnce(int64_t offset, const char* buffer, size_t count,
                           std::error_code& error) {
    OVERLAPPED position = AtOffset(offset);
    DWORD put = 0;
    if (!::WriteFile(FHandle, buffer, Chunk(count), &put, &position)) {
        error = LastError();
        return 0;
    }
    return put;
}

std::error_code TRawFile::Flush() {
    if (!::FlushFileBuffers(FHandle)) {
        return LastError();
    }
    return {};
}

std::error_code TRawFile::Close() {
    if (FHandle == nullptr) {
        return {};
    }
    HANDLE handle = FHandle;
    FHandle = nullptr;
    if (FLocked) {
        FLocked = false;
        OVERLAPPED position = AtOffset(WriterLockOffset);
        ::UnlockFileEx(handle, 0, 1, 0, &position);
    }
    if (!::CloseHandle(handle)) {
        return LastError();
    }
    return {};
}
