// The command line as talmoor-stamp.exe takes it on Windows, where cmd expands no wildcards: the
// wildcards of FILE arguments matched against a real folder, `/?` as --help, options and what
// follows `--` as the grammar expects them.

#include "WindowsArguments.h"
#include "TestFiles.h"
#include "Utf8Win32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class WindowsArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name :
             {L"b.exe", L"a.exe", L"A2.EXE", L"ab.exe", L"c.txt", L"\u00FC.exe"}) {
            std::ofstream(FTemp.Path() / name);
        }
        std::filesystem::create_directory(FTemp.Path() / L"sub.exe");
    }

    // The folder as a user would type it, with forward slashes.
    std::wstring Folder() const { return FTemp.Path().generic_wstring(); }

    static std::vector<std::string> Arguments(const std::vector<std::wstring>& typed) {
        std::vector<const wchar_t*> pointers{L"talmoor-stamp.exe"};
        for (const std::wstring& argument : typed) {
            pointers.push_back(argument.c_str());
        }
        return CommandLineArguments(static_cast<int>(pointers.size()), pointers.data());
    }

    TTempDir FTemp;
};

struct TArgumentsCase {
    const char* Name;
    std::vector<std::wstring> Typed;    // @ is the test folder
    std::vector<std::wstring> Expected; // @ is the test folder
};

std::wstring InFolder(const std::wstring& text, const std::wstring& folder) {
    return text.starts_with(L"@") ? folder + text.substr(1) : text;
}

TEST_F(WindowsArgumentsTest, WildcardsOfFileArgumentsMatchTheFolder) {
    const TArgumentsCase cases[] = {
        {"star, in name order whatever the case, folders too",
         {L"show", L"@/*.exe"},
         {L"show", L"@/a.exe", L"@/A2.EXE", L"@/ab.exe", L"@/b.exe", L"@/sub.exe",
          L"@/\u00FC.exe"}},
        {"question mark for one character",
         {L"show", L"@/?.exe"},
         {L"show", L"@/a.exe", L"@/b.exe", L"@/\u00FC.exe"}},
        {"backslashes kept as typed", {L"@\\a?.exe"}, {L"@\\A2.EXE", L"@\\ab.exe"}},
        {"no match stays as given", {L"show", L"@/*.dll"}, {L"show", L"@/*.dll"}},
        {"plain names untouched",
         {L"set", L"12.34.5", L"@/c.txt"},
         {L"set", L"12.34.5", L"@/c.txt"}},
        {"/? asks for the help", {L"/?"}, {L"--help"}},
        {"/? after a command too", {L"show", L"/?"}, {L"show", L"--help"}},
        {"options are never matched",
         {L"show", L"--expect", L"12.34.5", L"--json", L"@/c.*"},
         {L"show", L"--expect", L"12.34.5", L"--json", L"@/c.txt"}},
        {"after -- everything is a file",
         {L"show", L"--", L"@/c.*", L"/?", L"-*.exe"},
         {L"show", L"--", L"@/c.txt", L"/?", L"-*.exe"}},
    };
    const std::wstring folder = Folder();
    for (const TArgumentsCase& testCase : cases) {
        std::vector<std::wstring> typed;
        std::vector<std::string> expected;
        for (const std::wstring& text : testCase.Typed) {
            typed.push_back(InFolder(text, folder));
        }
        for (const std::wstring& text : testCase.Expected) {
            expected.push_back(Utf8Of(InFolder(text, folder)));
        }
        EXPECT_EQ(Arguments(typed), expected) << testCase.Name;
    }
}

TEST_F(WindowsArgumentsTest, WildcardsInAFolderPartAreLeftAlone) {
    const std::wstring pattern = Folder() + L"/s*/a.exe";
    EXPECT_TRUE(NamesMatching(pattern).empty());
    EXPECT_EQ(Arguments({L"show", pattern}), (std::vector<std::string>{"show", Utf8Of(pattern)}));
}

} // namespace
