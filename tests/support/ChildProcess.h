#pragma once
// What POSIX tests do in child processes: run a body or a program there, give up root's
// privileges, lower the file size limit. The test process itself keeps its own state.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The exit status of a child, or 128 + the signal that ended it, as a shell gives it.
int ShellStatusOf(int waitStatus);

// Runs the body in a forked child and gives the child's status; the body's result is its exit
// status, so nothing the body changes reaches the test process.
template <typename TBody> int StatusOfChildRunning(TBody body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return ShellStatusOf(status);
}

// Switches the calling process to an unprivileged user (65534), for whom file modes count even
// when the tests run as root. Gives false when that fails; as another user it does nothing.
bool SwitchToUnprivilegedUser();

// What a write past the file size limit brings besides failing with EFBIG: SIGXFSZ, whose
// default ends the process (as after a shell's `ulimit -f`), or nothing when it is ignored; or
// whatever the process itself set up for it.
enum TFileSizeSignal { fzSignalIgnored, fzSignalDefault, fzSignalAsSetUp };

// Lowers the calling process's file size limit to `bytes`: for a child, before its body runs
// or its program starts. Gives false when that fails.
bool LowerFileSizeLimit(int64_t bytes, TFileSizeSignal signal = fzSignalIgnored);

// The same within the test process, for as long as it lives; then the old limit and the old
// SIGXFSZ disposition come back.
class TScopedFileSizeLimit {
public:
    explicit TScopedFileSizeLimit(int64_t bytes, TFileSizeSignal signal = fzSignalIgnored);
    ~TScopedFileSizeLimit();
    TScopedFileSizeLimit(const TScopedFileSizeLimit&) = delete;
    TScopedFileSizeLimit& operator=(const TScopedFileSizeLimit&) = delete;

private:
    rlimit FOldLimit{};
    void (*FOldHandler)(int) = SIG_DFL;
};

struct TChildRun {
    int ExitStatus = -1; // as ShellStatusOf gives it; -1 when it had to be stopped
    bool TimedOut = false;
    std::string Out;
    std::string Err;
};

// Runs for the child between fork and exec; returning false ends the child with status 125.
using TChildSetup = std::function<bool()>;

// In a forked child: no input, standard output and error onto these descriptors, the setup, then
// the program with these arguments. Never returns: a step that fails ends the child with 124 (the
// descriptors), 125 (the setup) or 126 (the program).
[[noreturn]] void ExecProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments, int output, int errors,
                              const TChildSetup& setup);

// Runs the program with these arguments and no input, collecting what it writes. A child that
// runs longer than a generous limit is killed, so a hang fails the test instead of stalling it.
TChildRun RunChildProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, const TChildSetup& setup = {});

// A setup for a program run under strace: LeakSanitizer would stop the program under ptrace at
// exit, which strace already holds, and no core file is left by a fault the test brings on.
bool WithoutLeakCheck();
