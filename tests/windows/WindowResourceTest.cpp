// Links the window's resource script into a test program and reads it back the way Windows and
// Explorer do: the version record, the manifest and what it switches on, and the icon sizes.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

class WindowResources : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = OwnPath();
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version record";
        FRecord.resize(size);
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, FRecord.data()));
    }

    template <typename TValue> const TValue* Value(const wchar_t* name, UINT& length) {
        void* value = nullptr;
        if (!::VerQueryValueW(FRecord.data(), name, &value, &length)) {
            return nullptr;
        }
        return static_cast<const TValue*>(value);
    }

    std::vector<unsigned char> FRecord;
};

TEST_F(WindowResources, FileVersionIsOneZeroZeroThree) {
    UINT length = 0;
    const auto* fixed = Value<VS_FIXEDFILEINFO>(L"\\", length);
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 3u);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
}

TEST_F(WindowResources, RecordIsInBritishEnglishWithWestEuropeanCodePage) {
    struct TTranslation {
        WORD Language;
        WORD CodePage;
    };
    UINT length = 0;
    const auto* translation = Value<TTranslation>(L"\\VarFileInfo\\Translation", length);
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(length, sizeof(TTranslation)) << "exactly one language";
    EXPECT_EQ(translation->Language, 0x0809);
    EXPECT_EQ(translation->CodePage, 1252);
}

TEST_F(WindowResources, RecordDescribesTheProgram) {
    const std::pair<const wchar_t*, std::wstring_view> cases[] = {
        {L"\\StringFileInfo\\080904E4\\FileDescription",
         L"Updates the version number of Talmoor based clients."},
        {L"\\StringFileInfo\\080904E4\\FileVersion", L"1.0.0.3"},
    };
    for (const auto& [name, expected] : cases) {
        UINT length = 0;
        const auto* text = Value<wchar_t>(name, length);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(std::wstring_view(text), expected);
    }
}

std::string ManifestText() {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

TEST(WindowManifest, AsksForWhatTheWindowNeeds) {
    const std::string manifest = ManifestText();
    ASSERT_FALSE(manifest.empty()) << "no manifest resource";
    for (const char* part : {
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             "<description>Internal Version Config for Talmoor Clients</description>",
         }) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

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
