#include "WindowsArguments.h"

#include "Utf8Win32.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace {

// Where the last part of a path starts: after its last separator or its drive.
size_t LastPartStart(std::wstring_view path) {
    const size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

bool HasWildcard(std::wstring_view text) {
    return text.find_first_of(L"*?") != std::wstring_view::npos;
}

bool IsDotEntry(std::wstring_view name) {
    return name == L"." || name == L"..";
}

bool NameBefore(const std::wstring& left, const std::wstring& right) {
    return CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_LESS_THAN;
}

} // namespace

std::vector<std::wstring> NamesMatching(const std::wstring& pattern) {
    const size_t partStart = LastPartStart(pattern);
    if (!HasWildcard(std::wstring_view(pattern).substr(partStart))) {
        return {};
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::vector<std::wstring> names;
    do {
        if (!IsDotEntry(found.cFileName)) {
            names.push_back(pattern.substr(0, partStart) + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), NameBefore);
    return names;
}

std::vector<std::string> CommandLineArguments(int count, const wchar_t* const* wide) {
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int index = 1; index < count; ++index) {
        const std::wstring argument = wide[index];
        const bool isOption = !optionsEnded && argument.starts_with(L"-");
        if (!optionsEnded && argument == L"/?") {
            arguments.push_back("--help");
            continue;
        }
        optionsEnded = optionsEnded || argument == L"--";
        const std::vector<std::wstring> names =
            isOption ? std::vector<std::wstring>{} : NamesMatching(argument);
        if (names.empty()) {
            arguments.push_back(Utf8Of(argument));
        }
        for (const std::wstring& name : names) {
            arguments.push_back(Utf8Of(name));
        }
    }
    return arguments;
}
