// Arguments talmoor-stamp cannot act on, and its help and version.

#include "FileBytes.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UsageTest : public ::testing::Test {
protected:
    TTempDir Dir;
};

// Usage errors are told before any file is opened, so not one byte of a file may change.
TEST_F(UsageTest, UsageErrorsExitTwoAndTouchNoFile) {
    const fs::path client = Dir / "game.exe";
    MakeStampedFile(client, {1000, -2000});
    const TBytes before = ReadAllBytes(client);
    const std::string file = client.string();
    const std::vector<std::string> cases[] = {
        {},
        {file},
        {"show"},
        {"set"},
        {"set", "12.34.5"},
        {"frobnicate", file},
        {"show", "--bogus", file},
        {"set", "--force", "12.34.5", file},
        {"--json", "show", file},
        {"set", "1.0.0", file},
        {"set", "3.07B", file},
        {"set", "0.00.0", file},
        {"set", "", file},
        {"set", " 1.00.0", file},
        {"set", "--dry-run", "100.00.0", file, file},
        // a valid version after the files is a file, and the first file is no version
        {"set", file, "12.34.5"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TToolRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(StartsWith(run.Err, "talmoor-stamp: ")) << run.Err;
        EXPECT_NE(run.Err.find("--help"), std::string::npos) << run.Err;
        EXPECT_EQ(DifferenceOf(before, ReadAllBytes(client)), "");
    }
}

TEST_F(UsageTest, RefusedVersionIsNamedWithTheAcceptedForms) {
    const fs::path client = Dir / "game.exe";
    MakeStampedFile(client, {1000, -2000});
    const TToolRun run = RunTool({"set", "01.00.0", client.string()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "talmoor-stamp: VERSION \"01.00.0\" is neither a release V.MM.m (1.00.0 "
                       "to 99.99.9) nor a beta M.MMb (0.00b to 9.99b)\n"
                       "Run 'talmoor-stamp --help' for more information.\n");
}

TEST_F(UsageTest, DoubleDashLetsAFileNameStartWithADash) {
    const fs::path client = Dir / "--json";
    MakeStampedFile(client, {1000, -2000});
    const TToolRun run = RunTool({"show", "--", client.filename().string()},
                                 [this] { return chdir(Dir.Path().c_str()) == 0; });
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "--json: Ver: 1.00.0 (release), version 1000, check -2000, consistent\n");
}

TEST_F(UsageTest, HelpAndVersionGoToStandardOutput) {
    const TToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Out, std::string("talmoor-stamp ") + TALMOOR_PROJECT_VERSION + "\n");

    const TToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_EQ(help.Err, "");
    for (const char* word : {"show", "set", "--version", "Exit status"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    const TToolRun setHelp = RunTool({"set", "--help"});
    EXPECT_EQ(setHelp.ExitStatus, 0);
    for (const char* word : {"VERSION", "FILE", "--dry-run", "--json", "99.99.9", "0.00b"}) {
        EXPECT_NE(setHelp.Out.find(word), std::string::npos) << word;
    }
}

} // namespace
