#include "ToolOutput.h"

#include <iostream>
#include <string>

namespace {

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
    std::cout.write(pending.data(), static_cast<std::streamsize>(pending.size()));
    std::cout.flush();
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
    std::cerr << text << std::flush;
}

bool OutputWritten() {
    WritePending();
    return static_cast<bool>(std::cout);
}

void WriteOutOutput() {
    WritePending();
}
