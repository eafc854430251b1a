// Arguments talmoor-stamp cannot act on, and its help and version.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fcntl.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using UsageTest = FolderFixture;

const std::string TryHelp = "Try 'talmoor-stamp --help' for more information.\n";
const std::string NotAnOption = " is not an option (a file whose name starts with '-' goes after "
                                "'--')";
const std::string Commands = " (the commands are show, set and bump)";
const std::string Neither =
    " is neither a release V.MM.m (1.00.0 to 99.99.9) nor a beta M.MMb (0.00b to 9.99b)";

struct TUsageCase {
    std::vector<std::string> Arguments; // "FILE" stands for a client that must stay untouched
    std::string Message;                // the first line of standard error, after "talmoor-stamp: "
};

// Usage errors are told before any file is opened, so not one byte of a file may change. Each
// names the first argument that could not be taken, quoted as file lines quote names.
TEST_F(UsageTest, UsageErrorsNameWhatWasWrong) {
    const fs::path client = Dir / "game.exe";
    MakeStampedFile(client, {1000, -2000});
    const TBytes before = ReadAllBytes(client);
    const std::string file = client.string();
    const TUsageCase cases[] = {
        {{}, "missing command" + Commands},
        {{"FILE"}, "unknown command '" + file + "'" + Commands},
        {{"bogus", "FILE"}, "unknown command 'bogus'" + Commands},
        {{"Show", "FILE"}, "unknown command 'Show'" + Commands},
        {{"show"}, "'show' needs a FILE"},
        {{"set"}, "'set' needs a VERSION and a FILE"},
        {{"set", "12.34.5"}, "'set' needs a FILE"},
        {{"bump"}, "'bump' needs a FILE"},
        {{"bump", "--json", "--"}, "'bump' needs a FILE"},
        {{"bump", "--force", "FILE"}, "'bump' takes no '--force'"},
        {{"bump", "FILE", "--expect", "1.00.0"}, "'bump' takes no '--expect'"},
        {{"show", "--pe-checksum", "FILE"}, "'show' takes no '--pe-checksum'"},
        {{"bump", "--pe-checksum=1", "FILE"}, "option '--pe-checksum' takes no value"},
        {{"show", "--bogus", "FILE"}, "unrecognized option '--bogus'"},
        {{"show", "FILE", "--bogus=1", "--force"}, "unrecognized option '--bogus=1'"},
        {{"show", "--jso", "FILE"}, "unrecognized option '--jso'"},
        {{"show", "--help-me", "FILE"}, "unrecognized option '--help-me'"},
        {{"show", "--bogus", "--help"}, "unrecognized option '--bogus'"},
        {{"show", "--force", "FILE", "-x"}, "'show' takes no '--force'"},
        {{"show", "FILE", "-x", "--force"}, "'-x'" + NotAnOption},
        {{"show", "FILE", "-1", "b.exe"}, "'-1'" + NotAnOption},
        {{"show", "-0.5", "FILE"}, "'-0.5'" + NotAnOption},
        {{"show", "-1e5", "FILE"}, "'-1e5'" + NotAnOption},
        {{"show", "-1.00.0", "FILE"}, "'-1.00.0'" + NotAnOption},
        {{"show", "-3.07b", "FILE"}, "'-3.07b'" + NotAnOption},
        {{"show", "-9x", "FILE"}, "'-9x'" + NotAnOption},
        {{"show", "-0.00b"}, "'-0.00b'" + NotAnOption},
        {{"show", "-hx"}, "'-hx'" + NotAnOption},
        {{"-hx", "show", "FILE"}, "'-hx'" + NotAnOption},
        {{"set", "1.00.0", "FILE", "-5"}, "'-5'" + NotAnOption},
        {{"set", "-1.00.0", "FILE"}, "'-1.00.0'" + NotAnOption},
        {{"show", "--expect=", "FILE"}, "option '--expect' needs a VERSION"},
        {{"show", "FILE", "--expect"}, "option '--expect' needs a VERSION"},
        {{"show", "--expect", "--", "FILE"}, "option '--expect' needs a VERSION"},
        {{"show", "--expect", "--json", "FILE"}, "option '--expect' needs a VERSION"},
        {{"show", "--expect", "", "FILE"}, "option '--expect' needs a VERSION"},
        {{"show", "--expect", "1.0.0", "FILE"}, "VERSION '1.0.0'" + Neither},
        {{"show", "--expect=01.00.0", "FILE"}, "VERSION '01.00.0'" + Neither},
        {{"show", "--json", "--dry-run", "--force"}, "'show' takes no '--dry-run'"},
        {{"show", "--version"}, "'show' takes no '--version'"},
        {{"show", "FILE", "--version"}, "'show' takes no '--version'"},
        {{"set", "--expect", "12.34.5", "12.34.5", "FILE"}, "'set' takes no '--expect'"},
        {{"--json", "show", "FILE"}, "option '--json' goes after a command" + Commands},
        {{"--expect=1.00.0", "show", "FILE"}, "option '--expect' goes after a command" + Commands},
        // flags take no value, whatever it says
        {{"set", "--dry-run=off", "12.34.5", "FILE"}, "option '--dry-run' takes no value"},
        {{"set", "--dry-run=0", "12.34.5", "FILE"}, "option '--dry-run' takes no value"},
        {{"set", "--dry-run=", "12.34.5", "FILE"}, "option '--dry-run' takes no value"},
        {{"set", "--force=1", "12.34.5", "FILE"}, "option '--force' takes no value"},
        {{"set", "--json=1", "12.34.5", "FILE"}, "option '--json' takes no value"},
        {{"show", "--json=true", "FILE"}, "option '--json' takes no value"},
        {{"show", "--help=1", "FILE"}, "option '--help' takes no value"},
        {{"--version=1"}, "option '--version' takes no value"},
        // VERSION in set's forms only; the first operand after set is the VERSION
        {{"set", "1.0.0", "FILE"}, "VERSION '1.0.0'" + Neither},
        {{"set", "3.07B", "FILE"}, "VERSION '3.07B'" + Neither},
        {{"set", "0.00.0", "FILE"}, "VERSION '0.00.0'" + Neither},
        {{"set", "", "FILE"}, "VERSION ''" + Neither},
        {{"set", " 1.00.0", "FILE"}, "VERSION ' 1.00.0'" + Neither},
        {{"set", "--dry-run", "100.00.0", "FILE", "FILE"}, "VERSION '100.00.0'" + Neither},
        {{"set", "FILE", "12.34.5"}, "VERSION '" + file + "'" + Neither},
        {{"set", "1.0", "--help"}, "VERSION '1.0'" + Neither},
        // what is echoed stays on one line and sends no control character to a terminal
        {{"set", "\n12.34.5", "FILE"}, "VERSION $'\\n''12.34.5'" + Neither},
        {{"show", "--b\x1b[31m", "FILE"}, "unrecognized option '--b'$'\\033''[31m'"},
        {{"bo\tgus", "FILE"}, "unknown command 'bo'$'\\t''gus'" + Commands},
        {{"set", "it's", "FILE"}, "VERSION 'it'\\''s'" + Neither},
        // the FILEs come from the list or from the operands, never from both
        {{"show", "--files0-from=-", "FILE"},
         "FILE operands cannot be combined with --files0-from ('" + file + "')"},
        {{"set", "1.00.0", "FILE", "--files0-from", "FILE"},
         "FILE operands cannot be combined with --files0-from ('" + file + "')"},
        {{"bump", "--files0-from"}, "option '--files0-from' needs a LIST"},
        {{"set", "--files0-from=FILE"}, "'set' needs a VERSION and a FILE"},
        {{"--files0-from=FILE", "show"}, "option '--files0-from' goes after a command" + Commands},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("FILE"), file);
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "talmoor-stamp: " + c.Message + "\n" + TryHelp);
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(client)), "");
    }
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

TEST_F(UsageTest, VersionGoesToStandardOutput) {
    const TChildRun version = RunTool({"--version"});
    EXPECT_EQ(version.ExitStatus, 0);
    EXPECT_EQ(version.Err, "");
    EXPECT_EQ(version.Out, std::string("talmoor-stamp ") + TALMOOR_PROJECT_VERSION + "\n");
}

struct THelpCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Lines;   // each starts a line of the help, in this order
    std::vector<std::string> Phrases; // each is said somewhere, however the lines are wrapped
    std::vector<std::string> Absent;  // lines of options the command does not take
};

// The help in the usual layout of a command-line tool, from which a manual page is generated: a
// "Usage:" line, option lines that start with the option, headed sections, nothing wider than 79
// columns.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text with each line break and the indentation after it as one space.
std::string Unwrapped(const std::string& text) {
    return std::regex_replace(text, std::regex("\n *"), " ");
}

// Whether each of the starts begins a line, in order.
std::string MissingLineStart(const std::vector<std::string>& lines,
                             const std::vector<std::string>& starts) {
    auto line = lines.begin();
    for (const std::string& start : starts) {
        line = std::find_if(line, lines.end(), [&](const auto& l) { return l.starts_with(start); });
        if (line == lines.end()) {
            return start;
        }
    }
    return "";
}

TEST_F(UsageTest, HelpTellsEveryCommandOptionFormLockAndStatus) {
    const std::vector<std::string> statuses = {"Exit status:", "  0 ", "  1 ", "  2 ", "  3 "};
    const std::vector<std::string> shared = {"up to 5 seconds", "cutting it short",
                                             "highest status wins"};
    const std::vector<std::string> versionForms = {"1.00.0 to 99.99.9", "0.00b to 9.99b"};
    THelpCase program{{"--help"},
                      {"Usage: talmoor-stamp show [--json] [--expect VERSION] FILE...",
                       "  or:  talmoor-stamp set [OPTION]... VERSION FILE...",
                       "  or:  talmoor-stamp bump [--dry-run] [--json] [--pe-checksum] FILE...",
                       "  or:  talmoor-stamp show [OPTION]... --files0-from=LIST",
                       "  or:  talmoor-stamp set [OPTION]... VERSION --files0-from=LIST",
                       "  or:  talmoor-stamp bump [OPTION]... --files0-from=LIST",
                       "  or:  talmoor-stamp --help | --version",
                       "Commands:",
                       "  show ",
                       "  set ",
                       "  bump ",
                       "Options:",
                       "  --json ",
                       "  --expect VERSION, --expect=VERSION",
                       "  --dry-run ",
                       "  --force ",
                       "  --pe-checksum ",
                       "  --files0-from LIST, --files0-from=LIST",
                       "  -h, --help ",
                       "  --version ",
                       "  -- ",
                       "VERSION:",
                       "Windows executables:",
                       "Writers' lock:"},
                      {"Another writer of this tool holds the file", "matches_expected", "dry_run",
                       "(show, set, bump) take the FILEs from LIST", "an empty list does nothing",
                       "starts with '-' goes after '--'", "(set, bump) where FILE is a PE image",
                       "Stamp first, then sign.", "next version of the same kind"},
                      {}};
    THelpCase show{{"show", "--help"},
                   {"Usage: talmoor-stamp show [--json] [--expect VERSION] FILE...",
                    "Options:", "  --json ", "  --expect VERSION, --expect=VERSION",
                    "  --files0-from LIST, --files0-from=LIST", "  -h, --help ", "  -- ",
                    "VERSION:", "Windows executables:", "Writers' lock:"},
                   {"show never reports half of a write by a writer of this tool",
                    "matches_expected", "stamp_overlaps", "'; signed'"},
                   {"  --dry-run", "  --force", "  --pe-checksum  ", "  --version", "  or:"}};
    THelpCase set{{"set", "--help"},
                  {"Usage: talmoor-stamp set [OPTION]... VERSION FILE...", "Options:", "  --json ",
                   "  --dry-run ", "  --force ", "  --pe-checksum ",
                   "  --files0-from LIST, --files0-from=LIST", "  -h, --help ", "  -- ",
                   "VERSION:", "Windows executables:", "Writers' lock:"},
                  {"Another writer of this tool holds the file", "dry_run", "warnings",
                   "Stamp first, then sign."},
                  {"  --expect", "  --version", "  or:"}};
    THelpCase bump{{"bump", "--help"},
                   {"Usage: talmoor-stamp bump [--dry-run] [--json] [--pe-checksum] FILE...",
                    "Options:", "  --json ", "  --dry-run ", "  --pe-checksum ",
                    "  --files0-from LIST, --files0-from=LIST", "  -h, --help ", "  -- ",
                    "Windows executables:", "Writers' lock:"},
                   {"12.34.9 to 12.35.0", "3.99b to 4.00b", "12.99.9 has no next version",
                    "two steps, never one", "dry_run", "warnings"},
                   {"  --expect", "  --force", "  --version", "VERSION:", "  or:"}};
    for (THelpCase* c : {&program, &show, &set, &bump}) {
        c->Lines.insert(c->Lines.end(), statuses.begin(), statuses.end());
        c->Lines.push_back("Examples:");
        c->Lines.push_back("  $ talmoor-stamp " + (c == &program ? "show" : c->Arguments[0]));
        c->Phrases.insert(c->Phrases.end(), shared.begin(), shared.end());
        if (c != &bump) {
            c->Phrases.insert(c->Phrases.end(), versionForms.begin(), versionForms.end());
        }
    }
    for (const THelpCase* c : {&program, &show, &set, &bump}) {
        SCOPED_TRACE(testing::PrintToString(c->Arguments));
        const TChildRun run = RunTool(c->Arguments);
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Err, "");
        const std::vector<std::string> lines = LinesOf(run.Out);
        EXPECT_EQ(MissingLineStart(lines, c->Lines), "") << run.Out;
        for (const std::string& phrase : c->Phrases) {
            EXPECT_NE(Unwrapped(run.Out).find(phrase), std::string::npos) << phrase;
        }
        for (const std::string& absent : c->Absent) {
            EXPECT_EQ(MissingLineStart(lines, {absent}), absent) << run.Out;
        }
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 79u) << line;
        }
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
