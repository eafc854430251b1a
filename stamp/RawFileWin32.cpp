#include "RawFile.h"

#include "StampFile.h"

#include <windows.h>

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
    HANDLE handle = ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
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
        return {ERROR_ACCESS_DENIED, std::system_category()};
    }
    FSize =
        static_cast<int64_t>(uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow);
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

std::error_code TRawFile::WriteAt(int64_t offset, const void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        OVERLAPPED position = AtOffset(offset + static_cast<int64_t>(done));
        DWORD put = 0;
        if (!::WriteFile(FHandle, static_cast<const char*>(buffer) + done, Chunk(count - done),
                         &put, &position)) {
            return LastError();
        }
        if (put == 0) {
            return std::make_error_code(std::errc::io_error);
        }
        done += put;
    }
    return {};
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
    if (!::CloseHandle(handle)) {
        return LastError();
    }
    return {};
}
