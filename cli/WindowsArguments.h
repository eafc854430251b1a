#pragma once
// Windows only: the command line as talmoor-stamp takes it, from the UTF-16 arguments the C
// runtime parsed (its wide main, so that no shell DLL is loaded to parse them), in UTF-8.
// As Windows programs do, where cmd leaves it to them: `*` and `?` in the last part of a FILE
// argument are matched against the folder's names (a pattern matching nothing stays as given,
// and so fails as a missing file), and `/?` asks for the help.

#ifdef _WIN32

#include <string>
#include <vector>

// The arguments after the program's name. Options (before a `--`) are taken as they are; `/?`
// there becomes --help.
std::vector<std::string> CommandLineArguments(int count, const wchar_t* const* wide);

// The names matching a pattern whose last part holds `*` or `?`, each with the pattern's folder
// part in front as it was written, in name order; empty where nothing matches or the text holds
// no wildcard there.
std::vector<std::wstring> NamesMatching(const std::wstring& pattern);

#endif
