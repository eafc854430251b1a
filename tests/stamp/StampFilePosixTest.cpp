// The cases that need POSIX: special files, links, file modes seen by an unprivileged user and
// file size limits.

#include "ChildProcess.h"
#include "OtherProgramsLock.h"
#include "RawFile.h"
#include "StampFileFixture.h"
#include "StampMessages.h"

#include <fcntl.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>

namespace fs = std::filesystem;

namespace {

using StampFilePosixTest = StampFileFixture;

// Opening must be decided by what the path leads to, not by whether the system would let it be
// opened: the devices can be read, yet they are no client files. A link to a folder is judged by
// its target. The path with a space added names no existing file, so it must neither be trimmed to
// the real one nor created by the write.
TEST_F(StampFilePosixTest, PathsThatNameNoRegularFileFailToOpen) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {1000, -2000});
    fs::create_directory(Dir / "folder");
    fs::create_directory_symlink(Dir / "folder", Dir / "link-to-folder");
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);

    const fs::path paths[] = {
        Dir / "link-to-folder",
        // A FIFO with no writer must fail at once rather than block the caller.
        Dir / "fifo",
        "/dev/null",
        "/dev/zero",
        real.string() + " ",
    };
    for (const fs::path& path : paths) {
        ExpectOpenFails(path);
    }
    TVersionStamp stamp;
    // A folder is told by the system's own error code, a FIFO by the program's NotRegularFile, so
    // the two reasons must not be merged.
    EXPECT_EQ(ReadStamp(Dir / "folder", stamp).Reason,
              std::make_error_code(std::errc::is_a_directory));
    EXPECT_EQ(ReadStamp(Dir / "fifo", stamp).Reason, make_error_code(TStampError::NotRegularFile));
}

TEST_F(StampFilePosixTest, SocketIsNotAClientFile) {
    const fs::path path = Dir / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The test must be strictly less: the address was zeroed, so the byte left over ends the name.
    // A longer temporary path would run past the array.
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder; nobody needs to listen on it for
    // the test.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(path, stamp).Result, saOpenFailed);
    EXPECT_EQ(WriteStamp(path, {0, 0}).Result, saOpenFailed);
    close(listener);
}

// The stamp is written through the link and read back from the real file, which shows that the
// target's own bytes changed.
TEST_F(StampFilePosixTest, LinksToFilesAreFollowed) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {307, -614});
    fs::create_symlink(real, Dir / "link.exe");
    EXPECT_EQ(WriteStamp(Dir / "link.exe", {999, -1998}).Result, saOk);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(real, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{999, -1998}));
    // A writer that put a new file in place of the path would turn the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(Dir / "link.exe"));
}

TEST_F(StampFilePosixTest, ReadOnlyFileCanBeReadButNotWritten) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TBytes before = ReadAllBytes(file);

    // As root every mode is writable, so the check runs as an unprivileged user.
    const int status = StatusOfChildRunning([&] {
        if (!SwitchToUnprivilegedUser()) {
            return 10;
        }
        TVersionStamp stamp;
        if (ReadStamp(file, stamp).Result != saOk || stamp != TVersionStamp{1000, -2000}) {
            return 11;
        }
        const TStampOutcome write = WriteStamp(file, {12345, -24690});
        if (write.Result != saOpenFailed) {
            return 12;
        }
        return write.Reason == std::errc::permission_denied ? 0 : 13;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAllBytes(file), before);
}

TEST_F(StampFilePosixTest, FileWithoutReadPermissionFailsToOpen) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    // Nobody gets the right to read, so the child is refused whether or not it owns the file.
    fs::permissions(file, fs::perms::owner_write);
    const int status = StatusOfChildRunning([&] {
        if (!SwitchToUnprivilegedUser()) {
            return 10;
        }
        TVersionStamp stamp;
        return ReadStamp(file, stamp).Result == saOpenFailed ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(StampFilePosixTest, FailedWriteIsNeverReportedAsSuccess) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    const TBytes before = ReadAllBytes(file);
    // A file size limit below the version field makes the write itself fail with EFBIG.
    const int status = StatusOfChildRunning([&] {
        if (!LowerFileSizeLimit(VersionFieldOffset - 1)) {
            return 10;
        }
        const TStampOutcome write = WriteStamp(file, {12345, -24690});
        if (write.Result != saWriteFailed) {
            return 11;
        }
        return write.Reason == std::errc::file_too_large ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAllBytes(file), before);
}

TEST_F(StampFilePosixTest, HugeSparseFileTouchesOnlyTheStampBytes) {
    const fs::path file = Dir / "huge.exe";
    constexpr int64_t EightGiB = int64_t{8} << 30;
    MakeSparseFile(file, EightGiB);
    WriteBytesAt(file, EightGiB - 4, {0xDE, 0xAD, 0xBE, 0xEF});

    TVersionStamp stamp{1, 1};
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{0, 0})) << "zero bytes read as beta 0.00b";
    EXPECT_EQ(WriteStamp(file, {99999, -199998}).Result, saOk);
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{99999, -199998}));
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), EightGiB);
    EXPECT_EQ(ReadBytesAt(file, EightGiB - 4, 4), (TBytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset - 1, 6),
              (TBytes{0x00, 0x9F, 0x86, 0x01, 0x00, 0x00}));
}

// A file mode and whether a write by root must go through under it.
struct TModeCase {
    fs::perms Mode;
    bool Writable;
};

// Root may write any file; a mode that lets nobody write still keeps the stamp as it is.
TEST_F(StampFilePosixTest, ModeThatLetsNobodyWriteIsHonouredEvenByRoot) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the case of root";
    }
    using fs::perms;
    const TModeCase cases[] = {
        {perms::owner_read | perms::group_read | perms::others_read, false},
        {perms::owner_read, false},
        {perms::none, false},
        {perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec, false},
        {perms::owner_read | perms::others_write, true},
        {perms::owner_write, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        const fs::path file = Dir / "game.exe";
        MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
        fs::permissions(file, c.Mode);
        TBytes expected = ReadAllBytes(file);
        if (c.Writable) {
            expected =
                WithFieldBytes(WithFieldBytes(expected, VersionFieldOffset, {0x39, 0x30, 0, 0}),
                               CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});
        }
        const TStampOutcome write = WriteStamp(file, {12345, -24690});
        if (c.Writable) {
            EXPECT_EQ(write.Result, saOk);
        } else {
            EXPECT_EQ(write.Result, saOpenFailed);
            EXPECT_EQ(write.Reason, make_error_code(TStampError::ReadOnlyFile));
            EXPECT_STREQ(StampMessageFor(*FailureOccasionOf(write)).Text,
                         "Could not open game.exe file.");
            EXPECT_EQ(write.Reason.message(), "The file is read-only");
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
        TVersionStamp stamp;
        EXPECT_EQ(ReadStamp(file, stamp).Result, saOk) << "reading is still allowed";
        fs::remove(file);
    }
}

// While this program's reader or writer holds its lock, another program still takes a read or
// write lock over every byte of the file at once: the lock lies where no such lock reaches.
TEST_F(StampFilePosixTest, OwnLocksLeaveTheFilesBytesToOtherPrograms) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    // Both modes are tried, since a reader and a writer may lock in different ways and neither may
    // get in the way of others.
    for (const TRawFile::TMode mode : {TRawFile::fmRead, TRawFile::fmReadWrite}) {
        TRawFile own;
        // Open and TryLock return something that is true on failure, so the false asserted here
        // means success.
        ASSERT_FALSE(own.Open(file, mode));
        ASSERT_FALSE(own.TryLock());
        for (const TOtherLockKind& other : EveryOtherLockKind()) {
            SCOPED_TRACE(std::string(other.Name) +
                         (mode == TRawFile::fmRead ? " beside a reader" : " beside a writer"));
            // The other program's lock is a temporary and ends with the statement, so one kind is
            // not still held when the next is tried.
            EXPECT_TRUE(TOtherProgramsLock(file, other).Held());
        }
    }
}

// A file renamed over the path after the read: the write goes to the file that was read, and
// the one now at the path is left alone.
TEST_F(StampFilePosixTest, FileRenamedOverThePathAfterTheReadIsNotWritten) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    fs::create_hard_link(file, Dir / "read.exe");
    const fs::path other = Dir / "other.exe";
    MakeStampedFile(other, {307, -614}, FileEndingWithVersion);
    const TBytes otherBefore = ReadAllBytes(other);
    const TBytes expected = WithFieldBytes(
        WithFieldBytes(ReadAllBytes(file), VersionFieldOffset, {0x39, 0x30, 0x00, 0x00}),
        CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});

    const TStampReplacement replacement = ReplaceStampIf(file, {12345, -24690}, [&](const auto&) {
        fs::rename(other, file);
        return true;
    });
    EXPECT_EQ(replacement.Outcome().Result, saOk);
    EXPECT_EQ(replacement.Found, (TVersionStamp{1000, -2000}));
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Dir / "read.exe")), "");
    EXPECT_EQ(FirstDifferingByte(otherBefore, ReadAllBytes(file)), "");
}

} // namespace
