// The extended form of long paths, as the raw file layer hands them to the system.

#include "LongPathWin32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// One folder name of 100 characters: three of them put any path past MAX_PATH (260).
const std::wstring Deep(100, L'd');
// Three names and two separators make 3 * 100 + 2 = 302 characters, so even a relative path built
// on it is over the limit.
const std::wstring DeepFolders = Deep + L"\\" + Deep + L"\\" + Deep;

// The first call returns the size needed with the terminating null, the second the length without
// it. For C:\work that is 8 and then 7, so the last resize drops the null.
std::wstring CurrentFolder() {
    std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

// A drive path of exactly that many characters.
std::wstring DrivePathOfLength(size_t length) {
    // The start takes 11 characters, so a length of 260 adds 249 letters. The length must be at
    // least 11, or the unsigned subtraction wraps.
    const std::wstring start = L"C:\\clients\\";
    return start + std::wstring(length - start.size(), L'g');
}

struct TLongPathCase {
    const char* Name;
    std::wstring Given;
    std::wstring Expected;
};

TEST(LongPathTest, PathsReachTheSystemInAFormItTakesAtAnyLength) {
    // The relative cases expect the prefix right before this folder, so the tests must run from a
    // folder on a drive, not from a UNC share.
    const std::wstring here = CurrentFolder();
    const TLongPathCase cases[] = {
        {"short drive path", L"C:\\clients\\game.exe", L"C:\\clients\\game.exe"},
        {"short relative path", L"clients\\game.exe", L"clients\\game.exe"},
        {"short path with dots and slashes", L"C:/clients/./x/../game.exe",
         L"C:/clients/./x/../game.exe"},
        {"one short of the limit", DrivePathOfLength(MAX_PATH - 1),
         DrivePathOfLength(MAX_PATH - 1)},
        {"at the limit", DrivePathOfLength(MAX_PATH), L"\\\\?\\" + DrivePathOfLength(MAX_PATH)},
        {"long drive path", L"C:\\" + DeepFolders + L"\\game.exe",
         L"\\\\?\\C:\\" + DeepFolders + L"\\game.exe"},
        {"forward slashes", L"C:/" + Deep + L"/" + Deep + L"/" + Deep + L"/game.exe",
         L"\\\\?\\C:\\" + DeepFolders + L"\\game.exe"},
        {"dot and dot-dot",
         L"C:\\" + Deep + L"\\.\\gone\\..\\" + Deep + L"\\" + Deep + L"\\game.exe",
         L"\\\\?\\C:\\" + DeepFolders + L"\\game.exe"},
        {"relative path", DeepFolders + L"\\game.exe",
         L"\\\\?\\" + here + L"\\" + DeepFolders + L"\\game.exe"},
        {"relative path with dot-dot", L"x\\..\\" + DeepFolders + L"\\game.exe",
         L"\\\\?\\" + here + L"\\" + DeepFolders + L"\\game.exe"},
        {"UNC path", L"\\\\server\\share\\" + DeepFolders + L"\\game.exe",
         L"\\\\?\\UNC\\server\\share\\" + DeepFolders + L"\\game.exe"},
        {"UNC path with forward slashes",
         L"//server/share/" + Deep + L"/" + Deep + L"/" + Deep + L"/game.exe",
         L"\\\\?\\UNC\\server\\share\\" + DeepFolders + L"\\game.exe"},
        {"already extended, kept as it is", L"\\\\?\\C:\\" + Deep + L"\\..\\" + DeepFolders,
         L"\\\\?\\C:\\" + Deep + L"\\..\\" + DeepFolders},
        {"already extended UNC", L"\\\\?\\UNC\\server\\share\\" + DeepFolders,
         L"\\\\?\\UNC\\server\\share\\" + DeepFolders},
        {"short extended path", L"\\\\?\\C:\\game.exe", L"\\\\?\\C:\\game.exe"},
        {"device path", L"\\\\.\\" + DeepFolders, L"\\\\.\\" + DeepFolders},
    };
    for (const TLongPathCase& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(ExtendedLengthPath(each.Given), each.Expected);
    }
}

} // namespace
