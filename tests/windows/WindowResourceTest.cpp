// Links the window's resource script into a test program, so that what its manifest switches on
// shows in a running process, and its icon loads the way Qt and Explorer load it. What the built
// executables hold is read back from them in ProgramFilesTest.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The manifest takes effect when the program starts: the loader hands it the common controls of
// version 6 from the side-by-side store rather than the old ones from the system folder. (Wine's
// copies both report 5.8 as their version, so the place they come from is what tells them apart.)
TEST(WindowManifest, CommonControlsOfVersionSixAreLoaded) {
    HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    std::wstring path(MAX_PATH * 4, L'\0');
    path.resize(::GetModuleFileNameW(controls, path.data(), static_cast<DWORD>(path.size())));
    ::CharLowerW(path.data());
    EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << std::string(path.begin(), path.end());
}

#pragma pack(push, 2)
struct TIconDirectoryEntry {
    BYTE Width;
    BYTE Height;
    BYTE ColourCount;
    BYTE Reserved;
    WORD Planes;
    WORD BitCount;
    DWORD BytesInResource;
    WORD Id;
};
struct TIconDirectory {
    WORD Reserved;
    WORD Type;
    WORD Count;
    TIconDirectoryEntry Entries[1];
};
#pragma pack(pop)

TEST(WindowIcon, HoldsEverySizeFromSixteenToTwoHundredFiftySix) {
    HRSRC found = ::FindResourceW(nullptr, L"IDI_ICON1", MAKEINTRESOURCEW(14));
    ASSERT_NE(found, nullptr) << "no icon named IDI_ICON1";
    const auto* directory =
        static_cast<const TIconDirectory*>(::LockResource(::LoadResource(nullptr, found)));
    std::set<int> sizes;
    for (WORD index = 0; index < directory->Count; ++index) {
        const TIconDirectoryEntry& entry = directory->Entries[index];
        // A width of 0 stands for 256.
        sizes.insert(entry.Width == 0 ? 256 : entry.Width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));

    for (const int size : {16, 32, 256}) {
        HANDLE icon =
            ::LoadImageW(::GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        ::DestroyIcon(static_cast<HICON>(icon));
    }
}

} // namespace
