#include "StampFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int64_t FileEndingWithVersion = VersionFieldOffset + StampFieldSize;

// Runs the body in a child process and gives its exit status; the parent's state is untouched.
template <typename TBody> int InChild(TBody body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Switches the calling (child) process to an unprivileged user, for whom file modes count.
bool DropPrivileges() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

class StampFileTest : public ::testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(StampFileTest, ReadsTheLittleEndianFieldsAtTheirOffsets) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {12345, -24690});
    TVersionStamp stamp;
    const TStampOutcome outcome = ReadStamp(file, stamp);
    EXPECT_EQ(outcome.Result, saOk);
    EXPECT_FALSE(outcome.Reason);
    EXPECT_EQ(stamp, (TVersionStamp{12345, -24690}));
}

TEST_F(StampFileTest, WritesExactlyTheEightStampBytes) {
    const fs::path file = Dir / "game.exe";
    MakePatternFile(file, 4 * 1024 * 1024);
    std::vector<unsigned char> expected = ReadAllBytes(file);
    const unsigned char version[] = {0x39, 0x30, 0x00, 0x00};
    const unsigned char check[] = {0x8E, 0x9F, 0xFF, 0xFF};
    std::copy(std::begin(version), std::end(version), expected.begin() + VersionFieldOffset);
    std::copy(std::begin(check), std::end(check), expected.begin() + CheckFieldOffset);

    EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk);
    EXPECT_EQ(ReadAllBytes(file), expected);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{12345, -24690}));
}

TEST_F(StampFileTest, LineEndAndEndOfFileBytesAreOrdinaryBytes) {
    const fs::path file = Dir / "game.exe";
    MakePatternFile(file, FileEndingWithVersion);
    std::vector<unsigned char> expected = ReadAllBytes(file);
    const unsigned char version[] = {0x0A, 0x00, 0x00, 0x00};
    const unsigned char check[] = {0xEC, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(version), std::end(version), expected.begin() + VersionFieldOffset);
    std::copy(std::begin(check), std::end(check), expected.begin() + CheckFieldOffset);

    EXPECT_EQ(WriteStamp(file, {10, -20}).Result, saOk);
    EXPECT_EQ(ReadAllBytes(file), expected);

    WriteBytesAt(file, VersionFieldOffset, {0x0D, 0x0A, 0x1A, 0x00});
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp.Version, 0x001A0A0D);
}

struct TSizeCase {
    int64_t Size;
    TStampAccessResult Expected;
};

TEST_F(StampFileTest, FileSizesAroundTheVersionField) {
    const TSizeCase cases[] = {
        {0, saVersionNotFound},
        {CheckFieldOffset + 3, saVersionNotFound},
        {VersionFieldOffset, saVersionNotFound},
        {FileEndingWithVersion - 1, saVersionNotFound},
        {FileEndingWithVersion, saOk},
        {FileEndingWithVersion + 1, saOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const fs::path file = Dir / ("size-" + std::to_string(c.Size));
        MakePatternFile(file, c.Size);
        const std::vector<unsigned char> before = ReadAllBytes(file);
        TVersionStamp stamp{7, 7};
        EXPECT_EQ(ReadStamp(file, stamp).Result, c.Expected);
        if (c.Expected != saOk) {
            EXPECT_EQ(stamp, (TVersionStamp{7, 7})) << "a failed read leaves the stamp alone";
        }
        EXPECT_EQ(WriteStamp(file, {1000, -2000}).Result, c.Expected);
        if (c.Expected != saOk) {
            EXPECT_EQ(ReadAllBytes(file), before) << "a failed write changes nothing";
        }
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), c.Size);
    }
}

TEST_F(StampFileTest, PathsThatNameNoRegularFileFailToOpen) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {1000, -2000});
    fs::create_directory(Dir / "folder");
    fs::create_directory_symlink(Dir / "folder", Dir / "link-to-folder");
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);

    const fs::path paths[] = {
        "",
        Dir / "missing.exe",
        Dir / "folder",
        Dir / "link-to-folder",
        // A FIFO with no writer must fail at once rather than block the caller.
        Dir / "fifo",
        "/dev/null",
        "/dev/zero",
        "\"" + real.string() + "\"",
        real.string() + " ",
    };
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path);
        TVersionStamp stamp;
        const TStampOutcome read = ReadStamp(path, stamp);
        EXPECT_EQ(read.Result, saOpenFailed);
        EXPECT_TRUE(read.Reason) << "the reason is told";
        EXPECT_EQ(WriteStamp(path, {1000, -2000}).Result, saOpenFailed);
    }
    EXPECT_FALSE(fs::exists(Dir / "missing.exe")) << "writing creates no file";
    EXPECT_EQ(ReadStamp(Dir / "folder", *std::make_unique<TVersionStamp>()).Reason,
              std::make_error_code(std::errc::is_a_directory));
    EXPECT_EQ(ReadStamp(Dir / "fifo", *std::make_unique<TVersionStamp>()).Reason,
              make_error_code(TStampError::NotRegularFile));
}

TEST_F(StampFileTest, SocketIsNotAClientFile) {
    const fs::path path = Dir / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(path, stamp).Result, saOpenFailed);
    EXPECT_EQ(WriteStamp(path, {0, 0}).Result, saOpenFailed);
    close(listener);
}

TEST_F(StampFileTest, LinksToFilesAreFollowed) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {307, -614});
    fs::create_symlink(real, Dir / "link.exe");
    EXPECT_EQ(WriteStamp(Dir / "link.exe", {999, -1998}).Result, saOk);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(real, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{999, -1998}));
    EXPECT_TRUE(fs::is_symlink(Dir / "link.exe"));
}

TEST_F(StampFileTest, ReadOnlyFileCanBeReadButNotWritten) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<unsigned char> before = ReadAllBytes(file);

    // As root every mode is writable, so the check runs as an unprivileged user.
    const int status = InChild([&] {
        if (!DropPrivileges()) {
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

TEST_F(StampFileTest, FileWithoutReadPermissionFailsToOpen) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    fs::permissions(file, fs::perms::owner_write);
    const int status = InChild([&] {
        if (!DropPrivileges()) {
            return 10;
        }
        TVersionStamp stamp;
        return ReadStamp(file, stamp).Result == saOpenFailed ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(StampFileTest, FailedWriteIsNeverReportedAsSuccess) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000}, FileEndingWithVersion);
    const std::vector<unsigned char> before = ReadAllBytes(file);
    // A file size limit below the version field makes the write itself fail with EFBIG.
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(VersionFieldOffset - 1),
                           static_cast<rlim_t>(VersionFieldOffset - 1)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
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

TEST_F(StampFileTest, HugeSparseFileTouchesOnlyTheStampBytes) {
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
    EXPECT_EQ(ReadBytesAt(file, EightGiB - 4, 4), (std::vector<unsigned char>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset - 1, 6),
              (std::vector<unsigned char>{0x00, 0x9F, 0x86, 0x01, 0x00, 0x00}));
}

TEST(StampMessages, TextsAndCaptionsOfEveryOccasion) {
    const std::tuple<TStampOccasion, const char*, const char*> cases[] = {
        {soOpenFailed, "Could not open game.exe file.", "Failed"},
        {soVersionNotFound, "Could not locate Version in file.", "Failed"},
        {soCheckNotFound, "Could not locate Checksum in file.", "Failed"},
        {soWriteDone, "File Version update success.", "Complete"},
        {soReadMatches, "File version looks okay.", "File OK"},
        {soReadMismatch, "File Version does not seem/ncompatible with this tool.", "File OK"},
        {soWriteFailed, "Could not write Version to file.", "Failed"},
    };
    for (const auto& [occasion, text, caption] : cases) {
        EXPECT_STREQ(StampMessageFor(occasion).Text, text);
        EXPECT_STREQ(StampMessageFor(occasion).Caption, caption);
    }
}

TEST(StampMessages, EachFailureMapsToTheOccasionOfTheSameName) {
    EXPECT_EQ(FailureOccasionOf(saOpenFailed), soOpenFailed);
    EXPECT_EQ(FailureOccasionOf(saVersionNotFound), soVersionNotFound);
    EXPECT_EQ(FailureOccasionOf(saCheckNotFound), soCheckNotFound);
    EXPECT_EQ(FailureOccasionOf(saWriteFailed), soWriteFailed);
}

} // namespace
