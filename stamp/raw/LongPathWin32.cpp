#include "LongPathWin32.h"

#include <windows.h>

namespace {

constexpr std::wstring_view ExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";
constexpr std::wstring_view UncPrefix = L"\\\\";

bool IsExtendedOrDevice(std::wstring_view path) {
    return path.starts_with(ExtendedPrefix) || path.starts_with(DevicePrefix);
}

// The absolute form the system itself would make of the path; empty when it makes none.
std::wstring FullPathOf(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return {};
    }
    full.resize(length);
    return full;
}

} // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (IsExtendedOrDevice(path)) {
        return path;
    }
    const std::wstring full = FullPathOf(path);
    if (full.size() < MAX_PATH) {
        return path;
    }
    // Forward slashes in the prefix itself ("//?/") come back from the system as backslashes.
    if (IsExtendedOrDevice(full)) {
        return full;
    }
    if (full.starts_with(UncPrefix)) {
        return std::wstring(ExtendedPrefix) + L"UNC\\" + full.substr(UncPrefix.size());
    }
    return std::wstring(ExtendedPrefix) + full;
}
