// Both programs' executables as built, read back the way Windows and Explorer read them: the
// version record, the manifest, the icon, and the system versions and flags in the header.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Where this test program lies: the programs are built into the same folder.
std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that fits returns its length without the terminator, which is below the buffer
        // size; a truncated one returns the buffer size itself, so the buffer doubles (260, 520
        // and so on) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            // Keeps the last backslash, so that a file name can be appended directly:
            // C:\out\tests.exe gives C:\out\. If the call failed, the length is 0 and the result
            // is an empty string.
            return path.substr(0, path.find_last_of(L'\\') + 1);
        }
        path.resize(path.size() * 2);
    }
}

// What one executable is expected to hold. File serves both to find it on disk and as the
// OriginalFilename its version record must give.
struct TProgram {
    const wchar_t* File;
    const wchar_t* InternalName;
    const wchar_t* Description;
    WORD Subsystem;
    bool ThemedControls;
};

const TProgram Programs[] = {
    {L"talmoor-version-config.exe", L"talmoor-version-config",
     L"Updates the version number of Talmoor based clients.", IMAGE_SUBSYSTEM_WINDOWS_GUI, true},
    {L"talmoor-stamp.exe", L"talmoor-stamp",
     L"Shows and sets the version stamp of Talmoor based clients.", IMAGE_SUBSYSTEM_WINDOWS_CUI,
     false},
};

// Cuts each wide character down to a char, which suits the ASCII field names it is given for
// failure messages.
std::string Narrow(const std::wstring& text) {
    return {text.begin(), text.end()};
}

// Each TEST_P below runs once for each entry of Programs, with GetParam giving that entry.
class ProgramFiles : public ::testing::TestWithParam<TProgram> {
protected:
    std::wstring Path() const { return OwnFolder() + GetParam().File; }

    // Returns the raw record, or an empty vector when either the size query or the read fails.
    // Tests must check for that before they pass it to ValueIn.
    std::vector<unsigned char> VersionRecord() const {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(Path().c_str(), &ignored);
        std::vector<unsigned char> record(size);
        if (size == 0 || !::GetFileVersionInfoW(Path().c_str(), 0, size, record.data())) {
            record.clear();
        }
        return record;
    }
};

// Looks up one value by its path within the record and returns null when it is not there. The
// pointer leads into record itself, so it holds only while that vector lives and is not resized.
// The caller has to choose a TValue that fits the path, as nothing here checks it; length counts
// bytes for binary values but characters for strings.
template <typename TValue>
const TValue* ValueIn(std::vector<unsigned char>& record, const std::wstring& name, UINT& length) {
    void* value = nullptr;
    if (!::VerQueryValueW(record.data(), name.c_str(), &value, &length)) {
        return nullptr;
    }
    return static_cast<const TValue*>(value);
}

TEST_P(ProgramFiles, VersionRecordGivesTheReleaseInBritishEnglish) {
    std::vector<unsigned char> record = VersionRecord();
    ASSERT_FALSE(record.empty()) << "no version record";
    UINT length = 0;
    const auto* fixed = ValueIn<VS_FIXEDFILEINFO>(record, L"\\", length);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 3u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, (0u << 16) | 3u);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});

    struct TTranslation {
        WORD Language;
        WORD CodePage;
    };
    const auto* translation = ValueIn<TTranslation>(record, L"\\VarFileInfo\\Translation", length);
    ASSERT_NE(translation, nullptr);
    // The value is an array of four-byte pairs, so a second language would make the length 8.
    ASSERT_EQ(length, sizeof(TTranslation)) << "exactly one language";
    EXPECT_EQ(translation->Language, 0x0809);
    EXPECT_EQ(translation->CodePage, 1252);
}

TEST_P(ProgramFiles, VersionRecordHoldsTheUsualFields) {
    std::vector<unsigned char> record = VersionRecord();
    ASSERT_FALSE(record.empty()) << "no version record";
    const TProgram& program = GetParam();
    const std::pair<const wchar_t*, std::wstring> fields[] = {
        {L"CompanyName", L"Talmoor Version Config maintainers"},
        {L"FileDescription", program.Description},
        {L"FileVersion", L"1.0.0.3"},
        {L"InternalName", program.InternalName},
        {L"LegalCopyright", L"Copyright (c) 2026 The Talmoor Version Config authors"},
        {L"OriginalFilename", program.File},
        {L"ProductName", L"Talmoor Version Config"},
        {L"ProductVersion", L"1.0.0.3"},
    };
    for (const auto& [name, expected] : fields) {
        UINT length = 0;
        // The table's name is the language and code page in hexadecimal: 0x0809, then 04E4 for
        // 1252. It has to agree with the translation pair checked in the test above.
        const auto* text =
            ValueIn<wchar_t>(record, std::wstring(L"\\StringFileInfo\\080904E4\\") + name, length);
        ASSERT_NE(text, nullptr) << Narrow(name);
        // Building a wstring compares the text rather than the pointers, and reads up to the
        // terminator stored in the record.
        EXPECT_EQ(std::wstring(text), expected) << Narrow(name);
    }
}

// The program's file as a module of resources only: nothing of it runs.
class TResourceModule {
public:
    // A failed load leaves the handle null instead of throwing, so each test asserts on Module()
    // before using it.
    explicit TResourceModule(const std::wstring& path)
        : FModule(::LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~TResourceModule() {
        if (FModule != nullptr) {
            ::FreeLibrary(FModule);
        }
    }
    // A copy would free the same module twice.
    TResourceModule(const TResourceModule&) = delete;
    TResourceModule& operator=(const TResourceModule&) = delete;
    HMODULE Module() const { return FModule; }

private:
    HMODULE FModule;
};

TEST_P(ProgramFiles, ResourcesAreInBritishEnglish) {
    const TResourceModule file(Path());
    ASSERT_NE(file.Module(), nullptr);
    const WORD british = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);
    // FindResourceExW takes the type before the name: 16 is the version type, 24 in the next check
    // is the manifest type, and 1 is the resource's name.
    EXPECT_NE(::FindResourceExW(file.Module(), MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), british),
              nullptr)
        << "no version record of language 0x809";
    EXPECT_NE(::FindResourceExW(file.Module(), MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), british),
              nullptr)
        << "no manifest of language 0x809";
}

TEST_P(ProgramFiles, ManifestAsksForWhatTheProgramNeeds) {
    const TResourceModule file(Path());
    ASSERT_NE(file.Module(), nullptr);
    // FindResourceW takes the name before the type, the reverse of FindResourceExW, so the 1 and
    // the 24 stand the other way round here.
    HRSRC found = ::FindResourceW(file.Module(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    // Resource data carries no terminator, so the length has to come from SizeofResource.
    const std::string manifest(
        static_cast<const char*>(::LockResource(::LoadResource(file.Module(), found))),
        ::SizeofResource(file.Module(), found));
    // The parts are sought as plain text, not parsed as XML, so even an added space before a
    // closing "/>" in the manifest would fail the test.
    for (
        const char* part : {
            R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
            R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
            R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
        }) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    const bool themed =
        manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")") !=
        std::string::npos;
    // Checked in both directions: the window program must ask for these controls, and the
    // command-line one must not.
    EXPECT_EQ(themed, GetParam().ThemedControls) << "the common controls of version 6";
}

TEST_P(ProgramFiles, CarriesTheWindowsIcon) {
    // The name Qt takes for the window and Explorer shows for the file.
    const TResourceModule file(Path());
    ASSERT_NE(file.Module(), nullptr);
    EXPECT_NE(::FindResourceW(file.Module(), L"IDI_ICON1", MAKEINTRESOURCEW(14)), nullptr)
        << "no icon group IDI_ICON1";
}

// The file's PE headers, which lie in its first page; a failure where they are not whole.
void ReadHeaders(const std::wstring& path, IMAGE_NT_HEADERS64& headers) {
    std::vector<char> bytes(4096);
    std::ifstream stream(std::filesystem::path(path), std::ios::binary);
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(stream.gcount()));
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, bytes.data(), sizeof dos);
    const auto at = static_cast<size_t>(dos.e_lfanew);
    ASSERT_LE(at + sizeof(IMAGE_NT_HEADERS64), bytes.size());
    std::memcpy(&headers, bytes.data() + at, sizeof headers);
    ASSERT_EQ(headers.Signature, DWORD{IMAGE_NT_SIGNATURE});
}

TEST_P(ProgramFiles, HeaderNamesWindowsTenAsTheOldestSystem) {
    IMAGE_NT_HEADERS64 headers{};
    ASSERT_NO_FATAL_FAILURE(ReadHeaders(Path(), headers));
    const IMAGE_OPTIONAL_HEADER64& optional = headers.OptionalHeader;
    EXPECT_EQ(optional.Subsystem, GetParam().Subsystem);
    EXPECT_EQ(optional.MajorSubsystemVersion, 10);
    EXPECT_EQ(optional.MinorSubsystemVersion, 0);
    EXPECT_EQ(optional.MajorOperatingSystemVersion, 10);
    EXPECT_EQ(optional.MinorOperatingSystemVersion, 0);
}

TEST_P(ProgramFiles, HeaderIsTerminalServerAwareWithoutALinkTime) {
    IMAGE_NT_HEADERS64 headers{};
    ASSERT_NO_FATAL_FAILURE(ReadHeaders(Path(), headers));
    // Run on a terminal server as it is, without the compatibility layer put under others.
    EXPECT_NE(headers.OptionalHeader.DllCharacteristics &
                  IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE,
              0)
        << "not terminal-server aware";
    // The same bytes from every build of one commit.
    EXPECT_EQ(headers.FileHeader.TimeDateStamp, 0u) << "the link time is in the header";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramFiles, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<TProgram>& program) {
                             // Test names must be unique within the suite. ThemedControls tells
                             // these two programs apart, but a third entry would repeat one of the
                             // names and need another rule.
                             return std::string(program.param.ThemedControls ? "Window"
                                                                             : "CommandLine");
                         });

} // namespace
