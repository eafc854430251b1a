#include "ToolOutput.h"

#include <string>

#ifdef _WIN32
#include <iostream>
#else
#include <cstdio>
#endif

namespace {

#ifdef _WIN32

// On Windows the text goes through the C++ streams, which TConsoleText leads to a console in
// UTF-16 where that is where they go.
void WriteToStandardOutput(std::string_view text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
}

void WriteToStandardError(std::string_view text) {
    std::cerr << text << std::flush;
}

bool StandardOutputGood() {
    return static_cast<bool>(std::cout);
}

#else

// Elsewhere the C library's streams, which are there at start anyway: the C++ streams would bring
// the set-up of eight streams and their locales into every run of a pipeline.
bool OutputFailed = false;

void WriteToStandardOutput(std::string_view text) {
    if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) ||
        std::fflush(stdout) != 0) {
        OutputFailed = true;
    }
}

void WriteToStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool StandardOutputGood() {
    return !OutputFailed && std::ferror(stdout) == 0;
}

#endif

// Output waits here rather than in the stream's buffer, which a pipe would have written out at any
// byte, in the middle of a line.
std::string& Pending() {
    static std::string pending;
    return pending;
}

// Enough for hundreds of lines, so that a large batch costs few writes.
constexpr size_t PendingLimit = size_t{64} << 10;

void WritePending() {
    std::string& pending = Pending();
    WriteToStandardOutput(pending);
    pending.clear();
}

} // namespace

void WriteToOutput(std::string_view text) {
    Pending().append(text);
    if (Pending().size() >= PendingLimit) {
        WritePending();
    }
}

// Standard output is written out first: a failure's line never overtakes the reports before it.
void WriteToErrors(std::string_view text) {
    WritePending();
    WriteToStandardError(text);
}

bool OutputWritten() {
    WritePending();
    return StandardOutputGood();
}

void WriteOutOutput() {
    WritePending();
}
