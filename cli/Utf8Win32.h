#pragma once
// Windows only: the system's UTF-16 text as UTF-8, for arguments, paths and output; and output
// to a console in UTF-16.

#ifdef _WIN32

#include <cstddef>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD rather than failing.
std::string Utf8Of(std::wstring_view wide);

// Bytes that are not UTF-8 become U+FFFD rather than failing.
std::wstring Utf16Of(std::string_view text);
// Whether the bytes are UTF-8 throughout, as a name must be to name a file here.
bool IsUtf8(std::string_view text);

// How much of the UTF-8 text ends with a whole character: the first bytes of a character whose
// last ones are still to come are left out. Bytes that can never make a character count as whole
// (they are shown as U+FFFD).
size_t WholeUtf8Length(std::string_view text);

// A stream buffer that gathers UTF-8 bytes and hands what ends with a whole character to its sink
// in UTF-16, at each flush and whenever it is full; the first bytes of a character cut between two
// writes wait for the rest. A sink that fails fails the stream.
class TUtf16Buffer : public std::streambuf {
public:
    using TSink = std::function<bool(std::wstring_view)>;
    explicit TUtf16Buffer(TSink sink);

protected:
    int_type overflow(int_type byte) override;
    int sync() override;

private:
    bool Drain();

    TSink FSink;
    char FBytes[4096];
};

// While it lives, std::cout and std::cerr write to a console, where that is where they lead,
// through the console's UTF-16 API: every name shows right whatever the console's code page,
// which is never changed. To a pipe or a file they go on writing UTF-8 bytes.
class TConsoleText {
public:
    TConsoleText();
    ~TConsoleText();
    TConsoleText(const TConsoleText&) = delete;
    TConsoleText& operator=(const TConsoleText&) = delete;

private:
    struct TRoutes;
    std::unique_ptr<TRoutes> FRoutes;
};

#endif
