#include "Strace.h"

namespace {

const std::filesystem::path StraceProgram = "/usr/bin/strace";

} // namespace

TChildRun RunUnderStrace(const std::filesystem::path& log, const std::vector<std::string>& options,
                         const std::vector<std::string>& command, const TChildSetup& setup) {
    std::vector<std::string> arguments{"-o", log.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    return RunChildProgram(StraceProgram, arguments, setup);
}

void StraceFixture::SetUp() {
    if (!std::filesystem::exists(StraceProgram)) {
        GTEST_SKIP() << "strace is not installed";
    }
}
