#include "ToolOutput.h"

#include <string>

#ifdef _WIN32
#include <iostream>
#else
#include <cerrno>

#include <unistd.h>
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

// Elsewhere straight to the descriptors: the text waits in Pending below anyway, and the C
// library's streams would add their own set-up, a status query of the output and a buffer of
// their own to every run of a pipeline.
bool OutputFailed = false;

// False when the system refuses the text (or takes none of it, which would otherwise be asked
// again for ever); a write cut short by a signal or by a pipe's room goes on with the rest.
bool WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<size_t>(written));
        } else if (written == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

void WriteToStandardOutput(std::string_view text) {
    if (!WriteAll(STDOUT_FILENO, text)) {
        OutputFailed = true;
    }
}

void WriteToStandardError(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

bool StandardOutputGood() {
    return !OutputFailed;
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
