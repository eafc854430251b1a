/*
 * Runs programs in forked children and adjusts what such a child may do. RunChildProgram makes two
 * pipes, forks, lets ExecProgram turn the child into the program, drains both pipes through
 * Collect and only then reaps the child for its status. The setup functions change the calling
 * process for good, so they belong between fork and exec; TScopedFileSizeLimit instead undoes its
 * change when it ends.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>

namespace fs = std::filesystem;

namespace {

constexpr auto RunLimit = std::chrono::seconds(120);

struct TPipe {
    int Read = -1;
    int Write = -1;
};

TPipe MakePipe() {
    int ends[2] = {-1, -1};
    // A failed pipe comes back as -1 at both ends: the child then ends with 124 at its dup2, and
    // Collect has nothing to read.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    return {ends[0], ends[1]};
}

void CloseAll(pollfd (&fds)[2]) {
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
            fd.fd = -1;
        }
    }
}

// Reads both pipes until they close, so that neither can fill up and block the child; closes
// them either way. Gives false when the child ran out of time.
bool Collect(const TPipe& out, const TPipe& err, TChildRun& run) {
    // One fixed deadline for the whole run, so a child that keeps printing can't extend it.
    const auto deadline = std::chrono::steady_clock::now() + RunLimit;
    pollfd fds[2] = {{out.Read, POLLIN, 0}, {err.Read, POLLIN, 0}};
    std::string* texts[2] = {&run.Out, &run.Err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)) {
            CloseAll(fds);
            return false;
        }
        for (int index = 0; index < 2; ++index) {
            // poll skips an entry whose descriptor is -1, so a pipe that has closed doesn't
            // disturb waiting on the other.
            if (fds[index].fd < 0 || fds[index].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[index].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[index]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[index].fd);
                fds[index].fd = -1;
            }
        }
    }
    return true;
}

} // namespace

[[noreturn]] void ExecProgram(const fs::path& program, const std::vector<std::string>& arguments,
                              int output, int errors, const TChildSetup& setup) {
    const int input = open("/dev/null", O_RDONLY);
    // The copies dup2 makes at 0, 1 and 2 lack the close-on-exec flag, so they survive execv while
    // the original pipe ends close.
    if (input < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0) {
        _exit(124);
    }
    if (setup && !setup()) {
        _exit(125);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(126);
}

// Exit code 3 gives 3; an end by SIGKILL (9) gives 137.
int ShellStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

bool SwitchToUnprivilegedUser() {
    // The group goes first: after setuid the process would no longer have the right to change it.
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

namespace {

// Sets the signal's disposition as asked and gives the one before (SIG_ERR when that failed).
void (*SetFileSizeSignal(TFileSizeSignal signal))(int) {
    if (signal == fzSignalAsSetUp) {
        struct sigaction current {};
        return sigaction(SIGXFSZ, nullptr, &current) == 0 ? current.sa_handler : SIG_ERR;
    }
    return std::signal(SIGXFSZ, signal == fzSignalIgnored ? SIG_IGN : SIG_DFL);
}

} // namespace

bool LowerFileSizeLimit(int64_t bytes, TFileSizeSignal signal) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return SetFileSizeSignal(signal) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The signal changes before the limit drops, and the destructor goes the other way round, so no
// write in this thread meets the lowered limit under the old disposition.
TScopedFileSizeLimit::TScopedFileSizeLimit(int64_t bytes, TFileSizeSignal signal)
    : FOldHandler(SetFileSizeSignal(signal)) {
    getrlimit(RLIMIT_FSIZE, &FOldLimit);
    // The hard limit stays, so that the old soft limit can come back.
    const rlimit lowered{static_cast<rlim_t>(bytes), FOldLimit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
}

TScopedFileSizeLimit::~TScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOldLimit);
    std::signal(SIGXFSZ, FOldHandler);
}

TChildRun RunChildProgram(const fs::path& program, const std::vector<std::string>& arguments,
                          const TChildSetup& setup) {
    const TPipe out = MakePipe();
    const TPipe err = MakePipe();
    TChildRun run;
    const pid_t child = fork();
    if (child == 0) {
        ExecProgram(program, arguments, out.Write, err.Write, setup);
    }
    if (child < 0) {
        run.Err = "fork failed";
        return run;
    }
    // The child's copies must be the last write ends open, or Collect would not see the pipes end.
    close(out.Write);
    close(err.Write);
    if (!Collect(out, err, run)) {
        run.TimedOut = true;
        // The kill comes before waitpid, which would otherwise wait for the hung child.
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!run.TimedOut) {
        run.ExitStatus = ShellStatusOf(status);
    }
    return run;
}

bool WithoutLeakCheck() {
    const char* given = std::getenv("ASAN_OPTIONS");
    // Appended after what was given, because a later option overrides an earlier one:
    // abort_on_error=1 becomes abort_on_error=1:detect_leaks=0.
    const std::string options = std::string(given ? given : "") + ":detect_leaks=0";
    const rlimit none{0, 0};
    return setenv("ASAN_OPTIONS", options.c_str(), 1) == 0 && setrlimit(RLIMIT_CORE, &none) == 0;
}
