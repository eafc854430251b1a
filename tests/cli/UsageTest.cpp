// Arguments talmoor-stamp cannot act on, and its help and version.

#include "FileBytes.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fcntl.h>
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
        {"show", "--force", file},
        {"set", "--expect", "12.34.5", "12.34.5", file},
        // flags take no value, whatever it says
        {"set", "--dry-run=off", "12.34.5", file},
        {"set", "--dry-run=0", "12.34.5", file},
        {"set", "--dry-run=", "12.34.5", file},
        {"set", "--dry-run=true", "12.34.5", file},
        {"set", "--force=1", "12.34.5", file},
        {"set", "--json=1", "12.34.5", file},
        {"show", "--json=1", file},
        {"show", "--help=1", file},
        {"--version=1"},
        // --expect wants a VERSION of the same forms
        {"show", "--expect", file},
        {"show", "--expect", "1.0.0", file},
        {"show", "--expect=", file},
        {"show", "--expect", "--", file},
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
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(run.Err.starts_with("talmoor-stamp: ")) << run.Err;
        EXPECT_NE(run.Err.find("--help"), std::string::npos) << run.Err;
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(client)), "");
    }
}

TEST_F(UsageTest, RefusedVersionIsNamedWithTheAcceptedForms) {
    const fs::path client = Dir / "game.exe";
    MakeStampedFile(client, {1000, -2000});
    const std::vector<std::string> cases[] = {
        {"set", "01.00.0", client.string()},
        {"show", "--expect", "01.00.0", client.string()},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0]);
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "talmoor-stamp: VERSION \"01.00.0\" is neither a release V.MM.m (1.00.0 "
                           "to 99.99.9) nor a beta M.MMb (0.00b to 9.99b)\n"
                           "Run 'talmoor-stamp --help' for more information.\n");
    }
}

TEST_F(UsageTest, FlagGivenAValueIsNamed) {
    const TChildRun run = RunTool({"set", "--dry-run=0", "12.34.5", (Dir / "game.exe").string()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Err, "talmoor-stamp: option --dry-run takes no value\n"
                       "Run 'talmoor-stamp --help' for more information.\n");
}

const std::string Shown = "Ver: 3.07b (beta), version 307, check -614, consistent";
const std::string Written =
    "was " + Shown + "; wrote Ver: 1.00.0 (release), version 1000, check -2000";

struct TArgumentFormCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Reported; // the files on standard output, in order
    std::string Line;                  // what follows "FILE: " on each file's line
    bool Writes;
};

// "--" ends the options wherever it stands; anything else that does not start with a dash is a
// FILE, whatever it is called; options may also follow the files. Run in the clients' folder,
// where each of these names is a client holding 3.07b.
TEST_F(UsageTest, OperandsWhateverTheyLookLike) {
    const std::vector<std::string> names = {"a.exe", "-odd.exe", "--json", "--",
                                            "-",     "++",       "set",    "show"};
    const std::string expected = Shown + "; holds the expected Ver: 3.07b";
    const std::string planned =
        "was " + Shown +
        "; would write Ver: 1.00.0 (release): version 1000 as E8 03 00 00 at offset 3143400, "
        "check -2000 as 30 F8 FF FF at offset 1414493";
    const TArgumentFormCase cases[] = {
        {{"set", "1.00.0", "a.exe", "--", "-odd.exe"}, {"a.exe", "-odd.exe"}, Written, true},
        {{"set", "--", "1.00.0", "a.exe", "-odd.exe"}, {"a.exe", "-odd.exe"}, Written, true},
        {{"set", "1.00.0", "--", "--json", "--"}, {"--json", "--"}, Written, true},
        {{"set", "1.00.0", "-", "++", "set", "show"}, {"-", "++", "set", "show"}, Written, true},
        {{"set", "1.00.0", "a.exe", "--dry-run"}, {"a.exe"}, planned, false},
        {{"set", "--dry-run", "1.00.0", "a.exe", "--", "-odd.exe"},
         {"a.exe", "-odd.exe"},
         planned,
         false},
        {{"show", "a.exe", "--", "-odd.exe", "--json"},
         {"a.exe", "-odd.exe", "--json"},
         Shown,
         false},
        {{"show", "-", "++", "set", "show"}, {"-", "++", "set", "show"}, Shown, false},
        {{"show", "--", "--", "a.exe"}, {"--", "a.exe"}, Shown, false},
        {{"show", "--expect", "3.07b", "a.exe"}, {"a.exe"}, expected, false},
        {{"show", "--expect=3.07b", "a.exe"}, {"a.exe"}, expected, false},
        {{"show", "a.exe", "--expect", "3.07b"}, {"a.exe"}, expected, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        for (const std::string& name : names) {
            MakeStampedFile(Dir / name, {307, -614});
        }
        const TChildRun run =
            RunTool(c.Arguments, [this] { return chdir(Dir.Path().c_str()) == 0; });
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Err, "");
        std::string out;
        for (const std::string& name : c.Reported) {
            out += name + ": " + c.Line + "\n";
        }
        EXPECT_EQ(run.Out, out);
        for (const std::string& name : names) {
            const bool reported =
                std::find(c.Reported.begin(), c.Reported.end(), name) != c.Reported.end();
            EXPECT_EQ(ReadBytesAt(Dir / name, VersionFieldOffset, 4),
                      LittleEndianBytes(c.Writes && reported ? 1000 : 307))
                << name;
        }
    }
}

// An option after the files is still an option.
TEST_F(UsageTest, OptionAfterTheFiles) {
    const fs::path client = Dir / "game.exe";
    MakeStampedFile(client, {307, -614});
    const TChildRun run = RunTool({"show", client.string(), "--json"});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(nlohmann::json::parse(run.Out)["path"], client.string());
}

TEST_F(UsageTest, HelpAndVersionGoToStandardOutput) {
    const TChildRun version = RunTool({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Out, std::string("talmoor-stamp ") + TALMOOR_PROJECT_VERSION + "\n");

    const TChildRun help = RunTool({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_EQ(help.Err, "");
    for (const char* word : {"show", "set", "--version", "Exit status"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    const TChildRun setHelp = RunTool({"set", "--help"});
    EXPECT_EQ(setHelp.ExitStatus, 0);
    for (const char* word : {"VERSION", "FILE", "--dry-run", "--json", "99.99.9", "0.00b"}) {
        EXPECT_NE(setHelp.Out.find(word), std::string::npos) << word;
    }
}

// --help and --version are output like any report: when it cannot be written, status 3.
TEST_F(UsageTest, HelpAndVersionThatCannotBeWrittenExitThree) {
    const std::vector<std::string> requests[] = {{"--help"}, {"--version"}, {"set", "--help"}};
    const std::pair<const char*, TChildSetup> outputs[] = {
        {"full",
         [] {
             const int full = open("/dev/full", O_WRONLY);
             return full >= 0 && dup2(full, 1) == 1;
         }},
        {"closed", [] { return close(1) == 0; }},
    };
    for (const auto& arguments : requests) {
        for (const auto& [output, setup] : outputs) {
            SCOPED_TRACE(arguments.back() + std::string(" into a ") + output + " output");
            const TChildRun run = RunTool(arguments, setup);
            EXPECT_EQ(run.ExitStatus, 3);
            EXPECT_EQ(run.Err, "talmoor-stamp: could not write to standard output\n");
        }
    }
}

} // namespace
