#include "ToolProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto RunLimit = std::chrono::seconds(120);

struct TPipe {
    int Read = -1;
    int Write = -1;
};

TPipe MakePipe() {
    int ends[2] = {-1, -1};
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
bool Collect(const TPipe& out, const TPipe& err, TToolRun& run) {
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

std::filesystem::path ToolProgram() {
    return TALMOOR_STAMP_PROGRAM;
}

TToolRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const TChildSetup& setup) {
    const TPipe out = MakePipe();
    const TPipe err = MakePipe();
    TToolRun run;
    const pid_t child = fork();
    if (child == 0) {
        ExecProgram(program, arguments, out.Write, err.Write, setup);
    }
    if (child < 0) {
        run.Err = "fork failed";
        return run;
    }
    close(out.Write);
    close(err.Write);
    if (!Collect(out, err, run)) {
        run.TimedOut = true;
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!run.TimedOut) {
        run.ExitStatus = ShellStatusOf(status);
    }
    return run;
}

TToolRun RunTool(const std::vector<std::string>& arguments, const TChildSetup& setup) {
    return RunProgram(ToolProgram(), arguments, setup);
}
