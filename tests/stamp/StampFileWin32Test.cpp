// The cases that only Windows has: the read-only attribute, share modes of other handles,
// UTF-16 file names, paths past MAX_PATH, device names and files past 4 GiB.

#include "StampFileFixture.h"

#include <windows.h>

#include <winioctl.h>

#include <iterator>

namespace fs = std::filesystem;

namespace {

std::error_code SystemError(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

// A handle on the file that another program might hold, with that program's share mode.
class THeldFile {
public:
    THeldFile(const fs::path& path, DWORD sharing)
        : FHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeldFile() {
        if (IsOpen()) {
            ::CloseHandle(FHandle);
        }
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

using StampFileWin32Test = StampFileFixture;

TEST_F(StampFileWin32Test, ReadOnlyAttributeAllowsReadingOnly) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const TBytes before = ReadAllBytes(file);

    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{1000, -2000}));
    const TStampOutcome write = WriteStamp(file, {12345, -24690});
    EXPECT_EQ(write.Result, saOpenFailed);
    EXPECT_EQ(write.Reason, make_error_code(TStampError::ReadOnlyFile));
    EXPECT_EQ(write.Reason.message(), "The file is read-only");
    EXPECT_EQ(ReadAllBytes(file), before);
    EXPECT_EQ(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD{FILE_ATTRIBUTE_READONLY})
        << "the attribute is left as it was";
}

struct TSharingCase {
    const char* Name;
    DWORD Sharing;
    TStampAccessResult Read;
    TStampAccessResult Write;
};

// Another program's share mode decides; this program's own handle never locks anything out.
TEST_F(StampFileWin32Test, FileHeldOpenElsewhereWorksAsFarAsItsShareModeAllows) {
    const TSharingCase cases[] = {
        {"no sharing", 0, saOpenFailed, saOpenFailed},
        {"read sharing", FILE_SHARE_READ, saOk, saOpenFailed},
        {"read and write sharing", FILE_SHARE_READ | FILE_SHARE_WRITE, saOk, saOk},
        {"all sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, saOk, saOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
        TBytes expected = ReadAllBytes(file);
        if (c.Write == saOk) {
            expected = WithFieldBytes(
                WithFieldBytes(expected, VersionFieldOffset, {0x39, 0x30, 0x00, 0x00}),
                CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});
        }
        {
            const THeldFile held(file, c.Sharing);
            ASSERT_TRUE(held.IsOpen());
            TVersionStamp stamp;
            EXPECT_EQ(ReadStamp(file, stamp).Result, c.Read);
            const TStampOutcome write = WriteStamp(file, {12345, -24690});
            EXPECT_EQ(write.Result, c.Write);
            if (write.Result == saOpenFailed) {
                EXPECT_EQ(write.Reason, SystemError(ERROR_SHARING_VIOLATION));
            }
        }
        EXPECT_EQ(ReadAllBytes(file), expected);
    }
}

TEST_F(StampFileWin32Test, FolderIsToldAsAFolder) {
    const fs::path folder = Dir / "client.exe";
    fs::create_directory(folder);
    TVersionStamp stamp{7, 7};
    const TStampOutcome read = ReadStamp(folder, stamp);
    EXPECT_EQ(read.Result, saOpenFailed);
    EXPECT_EQ(read.Reason, std::make_error_code(std::errc::is_a_directory));
    const TStampOutcome write = WriteStamp(folder, {1000, -2000});
    EXPECT_EQ(write.Result, saOpenFailed);
    EXPECT_EQ(write.Reason, std::make_error_code(std::errc::is_a_directory));
    EXPECT_TRUE(fs::is_empty(folder));
}

// Another writer holds the writer lock, a byte past the end of any file: the file stays readable,
// and a write waits a few seconds for the lock, then gives up without touching the file.
TEST_F(StampFileWin32Test, WriterLockHeldElsewhereFailsTheWriteOnly) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    const TBytes before = ReadAllBytes(file);
    HANDLE other = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED lockByte{};
    lockByte.Offset = 0xFFFFFFFEu;
    lockByte.OffsetHigh = 0x7FFFFFFFu;
    ASSERT_TRUE(::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                             &lockByte));

    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    const TStampOutcome write = WriteStamp(file, {12345, -24690});
    EXPECT_EQ(write.Result, saOpenFailed);
    EXPECT_EQ(write.Reason, make_error_code(TStampError::FileLocked));
    EXPECT_EQ(ReadAllBytes(file), before);

    ::UnlockFileEx(other, 0, 1, 0, &lockByte);
    ::CloseHandle(other);
    EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk) << "the lock went with its holder";
}

TEST_F(StampFileWin32Test, FileNamesOutsideTheAnsiCodePage) {
    // Greek, Cyrillic, CJK, and a character beyond 16 bits that UTF-16 stores as a pair.
    const fs::path folder = Dir.Path() / fs::path(u8"Κλιέντ клиент クライアント");
    fs::create_directory(folder);
    const fs::path file = folder / fs::path(u8"gäme 💾.exe");
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);

    EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{12345, -24690}));
    EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset, 4), (TBytes{0x39, 0x30, 0x00, 0x00}));
    // The same name squeezed into the ANSI code page names another file, or none.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Wine has no length limit of its own, so this shows that the long form reaches the file, not
// that the limit is passed; the table of forms is in LongPathWin32Test.cpp.
TEST_F(StampFileWin32Test, PathsPastMaxPathAreReadAndWritten) {
    const fs::path folder =
        Dir.Path() / std::wstring(100, L'a') / std::wstring(100, L'b') / std::wstring(100, L'c');
    fs::create_directories(folder);
    const fs::path file = folder / "game.exe";
    ASSERT_GT(file.native().size(), size_t{MAX_PATH});
    MakeStampedFile(file, {1000, -2000});
    const TBytes before = ReadAllBytes(file);

    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{1000, -2000}));
    EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk);
    EXPECT_EQ(FirstDifferingByte(WithStampBytes(before, {12345, -24690}), ReadAllBytes(file)), "");
}

TEST_F(StampFileWin32Test, DevicesAreNotClientFiles) {
    for (const fs::path& device :
         {fs::path(L"NUL"), fs::path(L"\\\\.\\NUL"), Dir.Path() / L"NUL"}) {
        SCOPED_TRACE(device);
        TVersionStamp stamp{7, 7};
        const TStampOutcome read = ReadStamp(device, stamp);
        EXPECT_EQ(read.Result, saOpenFailed);
        EXPECT_EQ(read.Reason, make_error_code(TStampError::NotRegularFile));
        EXPECT_EQ(WriteStamp(device, {1000, -2000}).Result, saOpenFailed);
    }
}

TEST_F(StampFileWin32Test, FileSizesPastFourGiBAreWhole) {
    const fs::path file = Dir / "huge.exe";
    // Cut to 32 bits, this size would leave 4 bytes: far too short for the stamp.
    constexpr int64_t FourGiB = int64_t{4} << 30;
    constexpr int64_t Size = FourGiB + 4;
    {
        // Marked sparse first, so that the size costs no disk space.
        HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD ignored = 0;
        ::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = Size;
        EXPECT_TRUE(::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end));
        ::CloseHandle(handle);
    }
    WriteBytesAt(file, FourGiB, {0xDE, 0xAD, 0xBE, 0xEF});

    EXPECT_EQ(WriteStamp(file, {99999, -199998}).Result, saOk);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{99999, -199998}));
    EXPECT_EQ(ReadBytesAt(file, FourGiB, 4), (TBytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), Size);
}

} // namespace
