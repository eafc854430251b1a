// How the arguments become a request, in the program itself: this also runs on Windows, where
// the parser would otherwise read "/x" as an option.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TOperandCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Files;
};

std::vector<std::string> FilesOf(const TStampRequest& request) {
    std::vector<std::string> files;
    for (const std::filesystem::path& file : request.Files) {
        const std::u8string text = file.u8string();
        files.emplace_back(text.begin(), text.end());
    }
    return files;
}

TEST(CommandLineTest, EveryOperandIsAFileWhateverItLooksLike) {
    const TOperandCase cases[] = {
        {{"show", "/clients/game.exe"}, {"/clients/game.exe"}},
        {{"show", "/json", "/dry-run", "/force", "/?", "/h"},
         {"/json", "/dry-run", "/force", "/?", "/h"}},
        {{"set", "1.00.0", "/force", "/dry-run"}, {"/force", "/dry-run"}},
        {{"set", "1.00.0", "a.exe", "--", "-odd.exe", "--json"}, {"a.exe", "-odd.exe", "--json"}},
        {{"set", "--", "1.00.0", "a.exe"}, {"a.exe"}},
        {{"show", "a.exe", "++", "-", "set"}, {"a.exe", "++", "-", "set"}},
        {{"show", "--", "--"}, {"--"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TParsedCommandLine parsed = ParseCommandLine(c.Arguments);
        ASSERT_TRUE(parsed.Request.has_value());
        EXPECT_EQ(FilesOf(*parsed.Request), c.Files);
        EXPECT_FALSE(parsed.Request->Json);
        EXPECT_FALSE(parsed.Request->DryRun);
        EXPECT_FALSE(parsed.Request->Force);
        EXPECT_EQ(parsed.Request->Expected, std::nullopt);
    }
}

TEST(CommandLineTest, OptionsWhereverTheyStandBeforeTheDoubleDash) {
    const TParsedCommandLine parsed =
        ParseCommandLine({"set", "a.exe", "--force", "3.07b", "--json", "b.exe", "--dry-run"});
    // the first operand is VERSION, however the options lie between them
    EXPECT_EQ(parsed.ExitStatus, esUsage);
    const TParsedCommandLine set =
        ParseCommandLine({"set", "--force", "3.07b", "a.exe", "--json", "b.exe", "--dry-run"});
    ASSERT_TRUE(set.Request.has_value());
    EXPECT_EQ(set.Request->Command, cmSet);
    EXPECT_EQ(set.Request->Version, 307);
    EXPECT_EQ(FilesOf(*set.Request), (std::vector<std::string>{"a.exe", "b.exe"}));
    EXPECT_TRUE(set.Request->Force);
    EXPECT_TRUE(set.Request->Json);
    EXPECT_TRUE(set.Request->DryRun);
    const TParsedCommandLine show = ParseCommandLine({"show", "a.exe", "--expect", "12.34.5"});
    ASSERT_TRUE(show.Request.has_value());
    EXPECT_EQ(show.Request->Expected, 12345);
    EXPECT_EQ(FilesOf(*show.Request), (std::vector<std::string>{"a.exe"}));
}

TEST(CommandLineTest, FlagsTakeNoValue) {
    const std::vector<std::string> cases[] = {
        {"set", "--dry-run=off", "1.00.0", "a.exe"},
        {"set", "--dry-run=0", "1.00.0", "a.exe"},
        {"set", "--force=", "1.00.0", "a.exe"},
        {"show", "--json=1", "a.exe"},
        {"show", "--json=true", "a.exe"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TParsedCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_FALSE(parsed.Request.has_value());
        EXPECT_EQ(parsed.ExitStatus, esUsage);
    }
}

} // namespace
