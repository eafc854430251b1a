#include "Utf8Win32.h"

#include <windows.h>

#include <iostream>
#include <utility>

std::string Utf8Of(std::wstring_view wide) {
    const int wideSize = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, text.data(), size, nullptr, nullptr);
    return text;
}

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// How many bytes a character starting with this byte has; 1 for a byte no character starts with.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

} // namespace

size_t WholeUtf8Length(std::string_view text) {
    // A character has at most four bytes, so only the last three can belong to one unfinished.
    const size_t earliest = text.size() > 3 ? text.size() - 3 : 0;
    for (size_t start = text.size(); start > earliest; --start) {
        const auto byte = static_cast<unsigned char>(text[start - 1]);
        if (IsContinuation(byte)) {
            continue;
        }
        const size_t arrived = text.size() - (start - 1);
        return SequenceLength(byte) > arrived ? start - 1 : text.size();
    }
    return text.size();
}

std::wstring Utf16Of(std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideSize > 0 ? wideSize : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideSize);
    return wide;
}

bool IsUtf8(std::string_view text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

namespace {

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

} // namespace

TUtf16Buffer::TUtf16Buffer(TSink sink) : FSink(std::move(sink)) {
    setp(FBytes, FBytes + sizeof FBytes);
}

TUtf16Buffer::int_type TUtf16Buffer::overflow(int_type byte) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(byte, traits_type::eof())) {
        return traits_type::not_eof(byte);
    }
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

int TUtf16Buffer::sync() {
    return Drain() ? 0 : -1;
}

bool TUtf16Buffer::Drain() {
    const std::string_view gathered(pbase(), static_cast<size_t>(pptr() - pbase()));
    const size_t whole = WholeUtf8Length(gathered);
    const bool taken = whole == 0 || FSink(Utf16Of(gathered.substr(0, whole)));
    const std::string_view rest = gathered.substr(whole);
    traits_type::move(FBytes, rest.data(), rest.size());
    setp(FBytes, FBytes + sizeof FBytes);
    pbump(static_cast<int>(rest.size()));
    return taken;
}

namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// One stream led to the console while it lives, and given its own buffer back at the end.
class TConsoleRoute {
public:
    TConsoleRoute(std::ostream& stream, HANDLE console)
        : FStream(stream),
          FBuffer([console](std::wstring_view text) { return WriteToConsole(console, text); }),
          FOriginal(stream.rdbuf(&FBuffer)) {}
    ~TConsoleRoute() {
        FStream.flush();
        FStream.rdbuf(FOriginal);
    }
    TConsoleRoute(const TConsoleRoute&) = delete;
    TConsoleRoute& operator=(const TConsoleRoute&) = delete;

private:
    std::ostream& FStream;
    TUtf16Buffer FBuffer;
    std::streambuf* FOriginal;
};

std::unique_ptr<TConsoleRoute> RouteIfConsole(std::ostream& stream, DWORD handleName) {
    const HANDLE handle = GetStdHandle(handleName);
    if (!IsConsole(handle)) {
        return nullptr;
    }
    stream.flush();
    return std::make_unique<TConsoleRoute>(stream, handle);
}

} // namespace

struct TConsoleText::TRoutes {
    std::unique_ptr<TConsoleRoute> Output = RouteIfConsole(std::cout, STD_OUTPUT_HANDLE);
    std::unique_ptr<TConsoleRoute> Errors = RouteIfConsole(std::cerr, STD_ERROR_HANDLE);
};

TConsoleText::TConsoleText() : FRoutes(std::make_unique<TRoutes>()) {}

TConsoleText::~TConsoleText() = default;
