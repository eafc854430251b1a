// The program entry of talmoor-stamp.

#include "FileSizeSignal.h"
#include "SafeDllSearch.h"
#include "StampCommands.h"

#ifdef _WIN32

#include "WindowsArguments.h"

#include <string>
#include <vector>

// The C runtime parses the command line into wide arguments and expands no wildcards:
// CommandLineArguments does, for FILE arguments only.
extern "C" {
int _dowildcard = 0;
}

namespace {

std::vector<const char*> PointersTo(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return pointers;
}

} // namespace

// The wide entry (-municode): the arguments as the system holds them, in UTF-16, rather than
// squeezed into the ANSI code page, so that every file name arrives intact; the UTF-8 copy is the
// only one the run keeps.
int wmain(int argc, wchar_t** argv) {
    RestrictDllSearchToSystem32();
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    return RunStampTool(PointersTo(arguments));
}

#else

#include <csignal>

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    // A reader that stops early (`| head -1`) would otherwise kill the tool in the middle of its
    // files; ignored, writing fails with EPIPE, every file is still worked through and the broken
    // output is reported with exit status 3.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments as the system handed them over, never copied.
    const auto count = static_cast<size_t>(argc > 0 ? argc - 1 : 0);
    return RunStampTool({count > 0 ? argv + 1 : argv, count});
}

#endif
