#include "ToolOutput.h"

#include <string>

#ifdef _WIN32
#include "Utf8Win32.h"

#include <windows.h>

#include <algorithm>
#else
#include <cerrno>

#include <unistd.h>
#endif

namespace {

// Straight to the system rather than through the C or C++ library's streams: the text already
// waits in Pending below, in whole lines, and the streams would add their own set-up and a buffer
// of their own to every run of a pipeline.
bool OutputFailed = false;

#ifdef _WIN32

using TOutputHandle = DWORD;
constexpr TOutputHandle StandardOutput = STD_OUTPUT_HANDLE;
constexpr TOutputHandle StandardError = STD_ERROR_HANDLE;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// False when the console refuses the text or takes none of it.
bool WriteToConsole(HANDLE console, std::wstring_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                           nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// Lines in a pipe or a file end in CR LF, as Windows' own tools write text (and as the C runtime's
// text mode wrote this tool's). The tool's text holds no CR of its own.
std::string WithWindowsLineEnds(std::string_view text) {
    std::string ended;
    ended.reserve(text.size() + text.size() / 16);
    for (const char character : text) {
        if (character == '\n') {
            ended += '\r';
        }
        ended += character;
    }
    return ended;
}

// False when the system refuses the text or takes none of it.
bool WriteToFile(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min<size_t>(text.size(), size_t{1} << 30));
        if (!WriteFile(file, text.data(), size, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// To a console through its UTF-16 API, so that every name shows right whatever the console's code
// page, which is never changed; to a pipe or a file as the UTF-8 bytes. The text is always whole
// lines, so no character is ever cut between two writes.
bool WriteAll(TOutputHandle handleName, std::string_view text) {
    const HANDLE handle = GetStdHandle(handleName);
    if (IsConsole(handle)) {
        return WriteToConsole(handle, Utf16Of(text));
    }
    return WriteToFile(handle, WithWindowsLineEnds(text));
}

#else

using TOutputHandle = int;
constexpr TOutputHandle StandardOutput = STDOUT_FILENO;
constexpr TOutputHandle StandardError = STDERR_FILENO;

// False when the system refuses the text (or takes none of it, which would otherwise be asked
// again for ever); a write cut short by a signal or by a pipe's room goes on with the rest.
bool WriteAll(TOutputHandle descriptor, std::string_view text) {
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

#endif

void WriteToStandardOutput(std::string_view text) {
    if (!WriteAll(StandardOutput, text)) {
        OutputFailed = true;
    }
}

void WriteToStandardError(std::string_view text) {
    WriteAll(StandardError, text);
}

bool StandardOutputGood() {
    return !OutputFailed;
}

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
