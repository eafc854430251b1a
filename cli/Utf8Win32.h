#pragma once
// Windows only: the system's UTF-16 text as UTF-8, for arguments, paths and output.

#ifdef _WIN32

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD rather than failing.
std::string Utf8Of(std::wstring_view wide);

#endif
