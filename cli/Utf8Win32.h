#pragma once
// Windows only: the system's UTF-16 text as UTF-8, for arguments, paths and output, and back.

#ifdef _WIN32

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD rather than failing.
std::string Utf8Of(std::wstring_view wide);

// Bytes that are not UTF-8 become U+FFFD rather than failing.
std::wstring Utf16Of(std::string_view text);
// Whether the bytes are UTF-8 throughout, as a name must be to name a file here.
bool IsUtf8(std::string_view text);

#endif
