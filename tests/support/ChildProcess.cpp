#include "ChildProcess.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string TextOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void ExecChild(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& out, const fs::path& err, const TChildSetup& setup) {
    const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || errors < 0) {
        _exit(124);
    }
    ExecProgram(program, arguments, output, errors, setup);
}

} // namespace

[[noreturn]] void ExecProgram(const fs::path& program, const std::vector<std::string>& arguments,
                              int output, int errors, const TChildSetup& setup) {
    const int input = open("/dev/null", O_RDONLY);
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

int ShellStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

bool SwitchToUnprivilegedUser() {
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

bool LowerFileSizeLimit(int64_t bytes, TFileSizeSignal signal) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    const auto disposition = signal == fzSignalIgnored ? SIG_IGN : SIG_DFL;
    return std::signal(SIGXFSZ, disposition) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TScopedFileSizeLimit::TScopedFileSizeLimit(int64_t bytes)
    : FOldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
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
                          const fs::path& scratch, const TChildSetup& setup) {
    const fs::path out = scratch / "child.out";
    const fs::path err = scratch / "child.err";
    TChildRun run;
    const pid_t child = fork();
    if (child == 0) {
        ExecChild(program, arguments, out, err, setup);
    }
    if (child < 0) {
        run.Err = "fork failed";
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.ExitStatus = ShellStatusOf(status);
    run.Out = TextOf(out);
    run.Err = TextOf(err);
    return run;
}
