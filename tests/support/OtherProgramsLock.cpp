/*
 * Holds an fcntl lock on a file from a forked process, so that the test meets it as another
 * program's. The constructor forks the holder and waits on the ready pipe for its answer, 'y' or
 * 'n', so Held is settled when it returns. The holder then blocks on the release pipe until the
 * destructor closes the other end, and its exit drops the lock.
 */
#include "OtherProgramsLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the holder, between fork and its end: only calls that are safe there.
[[noreturn]] void HoldLock(const char* path, TLockCall call, bool exclusive, int ready,
                           int release) {
    const int file = open(path, exclusive ? O_RDWR : O_RDONLY);
    struct stat info {};
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // An empty file counts as not held: a lock length of 0 would mean everything to the end of the
    // file, however far it grows.
    const bool sized = file >= 0 && fstat(file, &info) == 0 && info.st_size > 0;
    lock.l_len = sized ? info.st_size : 1;
    const bool held = sized && fcntl(file, call == lcProcess ? F_SETLK : F_OFD_SETLK, &lock) == 0;
    const char answer = held ? 'y' : 'n';
    const bool told = write(ready, &answer, 1) == 1;
    char ignored = 0;
    // Until the other end closes, when the test lets go or ends.
    while (told && read(release, &ignored, 1) > 0) {
    }
    _exit(0);
}

} // namespace

std::vector<TOtherLockKind> EveryOtherLockKind() {
    return {
        {"process read lock", lcProcess, false},
        {"process write lock", lcProcess, true},
        {"open-file read lock", lcOpenDescription, false},
        {"open-file write lock", lcOpenDescription, true},
    };
}

TOtherProgramsLock::TOtherProgramsLock(const std::filesystem::path& path,
                                       const TOtherLockKind& kind) {
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
        return;
    }
    const std::string name = path.string();
    FHolder = fork();
    if (FHolder == 0) {
        close(ready[0]);
        // A write end left open here would keep the holder's own read from ever ending.
        close(release[1]);
        HoldLock(name.c_str(), kind.Call, kind.Exclusive, ready[1], release[0]);
    }
    // With this copy closed, a holder that dies without answering ends the read below, and FHeld
    // becomes false.
    close(ready[1]);
    close(release[0]);
    FRelease = release[1];
    char answer = 'n';
    FHeld = FHolder > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
}

TOtherProgramsLock::~TOtherProgramsLock() {
    close(FRelease);
    if (FHolder > 0) {
        waitpid(FHolder, nullptr, 0);
    }
}
