// The program entry of talmoor-stamp.

#include "FileSizeSignal.h"
#include "SafeDllSearch.h"
#include "StampCommands.h"
#include "Utf8Win32.h"

#ifdef _WIN32

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments as the system holds them, in UTF-16, rather than squeezed into the ANSI code
// page, so that every file name arrives intact. The UTF-16 copy goes at once: the UTF-8 one is
// the only one the run keeps.
std::vector<std::string> Utf8Arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide != nullptr && index < count; ++index) {
        arguments.push_back(Utf8Of(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

std::vector<const char*> PointersTo(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return pointers;
}

} // namespace

int main() {
    RestrictDllSearchToSystem32();
    const TConsoleText console;
    const std::vector<std::string> arguments = Utf8Arguments();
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
