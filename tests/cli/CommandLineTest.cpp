// How the arguments become a request, in the program itself: this also runs on Windows, where
// a parser might otherwise read "/x" as an option.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arguments and what the parser made of them; the request's FILEs are found in the arguments,
// which therefore live as long as it does, as does the list of pointers to them.
struct TParse {
    explicit TParse(std::vector<std::string> arguments) : Arguments(std::move(arguments)) {
        for (const std::string& argument : Arguments) {
            Pointers.push_back(argument.c_str());
        }
        Parsed = ParseCommandLine(Pointers);
    }
    std::vector<std::string> Arguments;
    std::vector<const char*> Pointers;
    TParsedCommandLine Parsed;

    // Copies the views into strings so that they compare with plain lists. It reads Request
    // without a check, so callers first assert that there is one.
    std::vector<std::string> Files() const {
        return {Parsed.Request->Files.begin(), Parsed.Request->Files.end()};
    }
};

struct TOperandCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Files;
};

TEST(CommandLineTest, EveryOperandIsAFileWhateverItLooksLike) {
    // The first "--" ends the options and is dropped, while a second is a file, as in show -- --.
    // VERSION may follow it too, so set -- 1.00.0 a.exe leaves just a.exe. A lone "-" and an empty
    // argument are kept as files.
    const TOperandCase cases[] = {
        {{"show", "/clients/game.exe"}, {"/clients/game.exe"}},
        {{"show", "/json", "/dry-run", "/force", "/?", "/h"},
         {"/json", "/dry-run", "/force", "/?", "/h"}},
        {{"set", "1.00.0", "/force", "/dry-run"}, {"/force", "/dry-run"}},
        {{"set", "1.00.0", "a.exe", "--", "-odd.exe", "--json"}, {"a.exe", "-odd.exe", "--json"}},
        {{"set", "--", "1.00.0", "a.exe"}, {"a.exe"}},
        {{"show", "a.exe", "++", "-", "set"}, {"a.exe", "++", "-", "set"}},
        {{"show", "--", "--"}, {"--"}},
        {{"show", "--", "-h", "--help", "--version"}, {"-h", "--help", "--version"}},
        // the command is the first operand, after "--" too
        {{"--", "show", "-x"}, {"-x"}},
        {{"show", "", "a b"}, {"", "a b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TParse parse(c.Arguments);
        ASSERT_TRUE(parse.Parsed.Request.has_value()) << parse.Parsed.Answer;
        EXPECT_EQ(parse.Files(), c.Files);
        // Names such as /json, or --json after the double dash, must not switch anything on.
        EXPECT_FALSE(parse.Parsed.Request->Json);
        EXPECT_FALSE(parse.Parsed.Request->DryRun);
        EXPECT_FALSE(parse.Parsed.Request->Force);
        EXPECT_EQ(parse.Parsed.Request->Expected, std::nullopt);
    }
}

TEST(CommandLineTest, OptionsWhereverTheyStandBeforeTheDoubleDash) {
    // the first operand is VERSION, however the options lie between them
    const TParse misplaced({"set", "a.exe", "--force", "3.07b", "--json", "b.exe", "--dry-run"});
    // a.exe is taken as VERSION and is neither form of one, so the parse ends in a usage error.
    EXPECT_EQ(misplaced.Parsed.ExitStatus, esUsage);
    EXPECT_FALSE(misplaced.Parsed.Request.has_value());

    const TParse set({"set", "--force", "3.07b", "a.exe", "--json", "b.exe", "--dry-run"});
    ASSERT_TRUE(set.Parsed.Request.has_value());
    EXPECT_EQ(set.Parsed.Request->Command, cmSet);
    EXPECT_EQ(set.Parsed.Request->Version, 307);
    EXPECT_EQ(set.Files(), (std::vector<std::string>{"a.exe", "b.exe"}));
    EXPECT_TRUE(set.Parsed.Request->Force);
    EXPECT_TRUE(set.Parsed.Request->Json);
    EXPECT_TRUE(set.Parsed.Request->DryRun);

    // The argument after --expect is its value and must not end up among the files.
    const TParse show({"show", "a.exe", "--expect", "12.34.5"});
    ASSERT_TRUE(show.Parsed.Request.has_value());
    EXPECT_EQ(show.Parsed.Request->Command, cmShow);
    EXPECT_EQ(show.Parsed.Request->Expected, 12345);
    EXPECT_EQ(show.Files(), (std::vector<std::string>{"a.exe"}));

    // bump takes no VERSION: its first operand is a FILE, whatever it looks like
    const TParse bump({"bump", "12.34.5", "--pe-checksum", "/x.exe", "--dry-run"});
    ASSERT_TRUE(bump.Parsed.Request.has_value()) << bump.Parsed.Answer;
    EXPECT_EQ(bump.Parsed.Request->Command, cmBump);
    EXPECT_EQ(bump.Files(), (std::vector<std::string>{"12.34.5", "/x.exe"}));
    EXPECT_TRUE(bump.Parsed.Request->PeChecksum);
    EXPECT_TRUE(bump.Parsed.Request->DryRun);
    EXPECT_FALSE(bump.Parsed.Request->Json);

    const TParse setChecksum({"set", "--pe-checksum", "3.07b", "a.exe"});
    ASSERT_TRUE(setChecksum.Parsed.Request.has_value());
    EXPECT_TRUE(setChecksum.Parsed.Request->PeChecksum);
    EXPECT_FALSE(set.Parsed.Request->PeChecksum) << "only where given";
}

TEST(CommandLineTest, ExpectTakesItsVersionEitherWayAndTheLastCounts) {
    // Zero is a version like the others: 0.00b must give an Expected that holds 0 and not an empty
    // one. In the last case 1.00.0 is read first and then replaced by 99999.
    const std::pair<std::vector<std::string>, int32_t> cases[] = {
        {{"show", "--expect=3.07b", "a.exe"}, 307},
        {{"show", "--expect", "3.07b", "a.exe"}, 307},
        {{"show", "a.exe", "--expect", "0.00b"}, 0},
        {{"show", "--expect", "1.00.0", "a.exe", "--expect=99.99.9"}, 99999},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TParse parse(arguments);
        ASSERT_TRUE(parse.Parsed.Request.has_value()) << parse.Parsed.Answer;
        EXPECT_EQ(parse.Parsed.Request->Expected, expected);
        EXPECT_EQ(parse.Files(), (std::vector<std::string>{"a.exe"}));
    }
}

// The list is the value attached or the next argument, whatever that looks like ("-" is standard
// input); the later one counts, and no FILE operand comes with it.
TEST(CommandLineTest, FileListTakesItsNameEitherWayAndTheLastCounts) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"show", "--files0-from=-"}, "-"},
        {{"show", "--files0-from", "-"}, "-"},
        {{"bump", "--files0-from", "--json"}, "--json"},
        {{"set", "--files0-from=", "1.00.0"}, ""},
        {{"set", "1.00.0", "--files0-from", "a", "--files0-from=b"}, "b"},
    };
    for (const auto& [arguments, list] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const TParse parse(arguments);
        ASSERT_TRUE(parse.Parsed.Request.has_value()) << parse.Parsed.Answer;
        EXPECT_EQ(parse.Parsed.Request->FileList, list);
        EXPECT_EQ(parse.Files(), std::vector<std::string>{});
    }
}

// Help and version are answers, not requests; the first of them or of the errors decides.
TEST(CommandLineTest, HelpAndVersionAreAnsweredInTheirTurn) {
    struct TAnswerCase {
        std::vector<std::string> Arguments;
        TExitStatus Status;
        // Just the beginning is compared, so the rest of a help text or message may change without
        // touching these cases.
        std::string Start;
    };
    // Arguments are taken from left to right and the first that decides wins: -h before --bogus
    // gives help with success, --bogus before --help gives the usage error. The command counts as
    // soon as it is read, so show --help answers for show, while --help set still answers with the
    // general usage. A bad VERSION such as 1.0 also decides before a later --help.
    const TAnswerCase cases[] = {
        {{"--help"}, esOk, "Usage: talmoor-stamp show "},
        {{"-h", "--bogus"}, esOk, "Usage: talmoor-stamp show "},
        {{"--help", "set"}, esOk, "Usage: talmoor-stamp show "},
        {{"show", "--help"}, esOk, "Usage: talmoor-stamp show [--json]"},
        {{"set", "1.00.0", "a.exe", "-h"}, esOk, "Usage: talmoor-stamp set [OPTION]... VERSION"},
        {{"--version", "show"}, esOk, "talmoor-stamp "},
        {{"show", "--bogus", "--help"}, esUsage, "talmoor-stamp: unrecognized option '--bogus'"},
        {{"set", "1.0", "--help"}, esUsage, "talmoor-stamp: VERSION '1.0' is neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TParse parse(c.Arguments);
        EXPECT_FALSE(parse.Parsed.Request.has_value());
        EXPECT_EQ(parse.Parsed.ExitStatus, c.Status);
        EXPECT_TRUE(parse.Parsed.Answer.starts_with(c.Start)) << parse.Parsed.Answer;
    }
}

} // namespace
