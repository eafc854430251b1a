// The cases that need POSIX: special files, links, file modes seen by an unprivileged user and
// file size limits.

#include "StampFileFixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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
bool DropPrivileges() {
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

using StampFilePosixTest = StampFileFixture;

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
    ASSERT_LT(name.size(), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(path, stamp).Result, saOpenFailed);
    EXPECT_EQ(WriteStamp(path, {0, 0}).Result, saOpenFailed);
    close(listener);
}

TEST_F(StampFilePosixTest, LinksToFilesAreFollowed) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {307, -614});
    fs::create_symlink(real, Dir / "link.exe");
    EXPECT_EQ(WriteStamp(Dir / "link.exe", {999, -1998}).Result, saOk);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(real, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{999, -1998}));
    EXPECT_TRUE(fs::is_symlink(Dir / "link.exe"));
}

TEST_F(StampFilePosixTest, ReadOnlyFileCanBeReadButNotWritten) {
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

TEST_F(StampFilePosixTest, FileWithoutReadPermissionFailsToOpen) {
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

TEST_F(StampFilePosixTest, FailedWriteIsNeverReportedAsSuccess) {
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
    EXPECT_EQ(ReadBytesAt(file, EightGiB - 4, 4),
              (std::vector<unsigned char>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset - 1, 6),
              (std::vector<unsigned char>{0x00, 0x9F, 0x86, 0x01, 0x00, 0x00}));
}

} // namespace
