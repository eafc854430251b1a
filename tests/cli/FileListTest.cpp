// `--files0-from`: the FILEs taken from a list of NUL-ended names, a file or standard input, with
// exactly the outcomes the same names get as operands.

#include "FolderFixture.h"
#include "StampFile.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The longest name the system opens: PATH_MAX counts the terminating NUL.
constexpr size_t LongestPath = PATH_MAX - 1;

class FileListTest : public FolderFixture {
protected:
    // A list file holding the names, each ended by a NUL unless `lastEnded` is false.
    fs::path ListOf(const std::vector<std::string>& names, bool lastEnded = true) {
        const fs::path list = Dir / "list";
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        for (size_t index = 0; index < names.size(); ++index) {
            out << names[index];
            if (lastEnded || index + 1 < names.size()) {
                out << '\0';
            }
        }
        return list;
    }
};

// Standard input from the file, as a pipeline's last program gets it.
TChildSetup InputFrom(const fs::path& file) {
    return [file] {
        const int input = open(file.c_str(), O_RDONLY);
        return input >= 0 && dup2(input, 0) == 0;
    };
}

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

void ExpectSameRun(const TChildRun& listed, const TChildRun& given) {
    EXPECT_EQ(listed.ExitStatus, given.ExitStatus);
    EXPECT_EQ(listed.Out, given.Out);
    EXPECT_EQ(listed.Err, given.Err);
}

// Names with every byte a name can hold (all but NUL and '/'), a missing file and an empty name
// are told from a list exactly as from the operands, as text and as JSON, read from a file or
// from standard input.
TEST_F(FileListTest, EveryByteOfANameAsTheOperandsWouldTellIt) {
    const fs::path client = Dir / "client.exe";
    MakeStampedFile(client, {12345, -24690}, FileEndingWithVersion);
    std::vector<std::string> names;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/') {
            continue;
        }
        const std::string name = (Dir / "name-").string() + static_cast<char>(byte) + "-end";
        fs::create_hard_link(client, name);
        names.push_back(name);
    }
    names.push_back((Dir / "missing.exe").string());
    names.push_back("");
    names.push_back(client.string());
    const fs::path list = ListOf(names);
    const std::vector<std::vector<std::string>> commands = {
        {"show"}, {"show", "--json"}, {"set", "--dry-run", "--json", "1.00.0"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        std::vector<std::string> operands = command;
        operands.push_back("--");
        const TChildRun given = RunTool(With(operands, names));
        EXPECT_EQ(given.ExitStatus, 3);
        ExpectSameRun(RunTool(With(command, {"--files0-from=" + list.string()})), given);
        ExpectSameRun(RunTool(With(command, {"--files0-from", "-"}), InputFrom(list)), given);
    }
}

// set and bump write the files of the list as they would the operands', each outcome told in
// its place, and the worst status is the exit status.
TEST_F(FileListTest, WritesAndTheWorstStatusAsWithOperands) {
    struct TListCase {
        std::vector<TVersionStamp> Stamps; // of the files a.exe, b.exe, ... in the list's order
        bool Missing;                      // a missing file at the end of the list
        int ExitStatus;
    };
    const TListCase cases[] = {
        {{{1000, -2000}, {307, -614}}, false, 0},
        {{{1000, -2000}, {1000, 5}, {307, -614}}, false, 1},
        {{{1000, 5}, {1000, -2000}}, true, 3},
    };
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"set", "12.34.5"}, {"bump", "--json"}}) {
        for (const TListCase& c : cases) {
            SCOPED_TRACE(testing::PrintToString(command) + " " + std::to_string(c.ExitStatus));
            std::vector<std::string> listed;
            std::vector<std::string> given;
            for (size_t index = 0; index < c.Stamps.size(); ++index) {
                const std::string name = std::string(1, static_cast<char>('a' + index)) + ".exe";
                fs::create_directories(Dir / "listed");
                fs::create_directories(Dir / "given");
                MakeStampedFile(Dir / "listed" / name, c.Stamps[index], FileEndingWithVersion);
                MakeStampedFile(Dir / "given" / name, c.Stamps[index], FileEndingWithVersion);
                listed.push_back("listed/" + name);
                given.push_back("given/" + name);
            }
            if (c.Missing) {
                listed.push_back("listed/missing.exe");
                given.push_back("given/missing.exe");
            }
            const fs::path list = ListOf(listed);
            const TChildSetup inDir = [this] { return chdir(Dir.Path().c_str()) == 0; };
            const TChildRun fromList = RunTool(With(command, {"--files0-from", list}), inDir);
            const TChildRun fromOperands = RunTool(With(command, given), inDir);
            EXPECT_EQ(fromList.ExitStatus, c.ExitStatus);
            EXPECT_EQ(fromOperands.ExitStatus, c.ExitStatus);
            std::string out = fromList.Out;
            std::string err = fromList.Err;
            for (std::string* text : {&out, &err}) {
                for (size_t at = text->find("listed/"); at != std::string::npos;
                     at = text->find("listed/", at)) {
                    text->replace(at, 7, "given/");
                }
            }
            EXPECT_EQ(out, fromOperands.Out);
            EXPECT_EQ(err, fromOperands.Err);
            for (size_t index = 0; index < c.Stamps.size(); ++index) {
                EXPECT_EQ(ReadAllBytes(Dir / listed[index]), ReadAllBytes(Dir / given[index]));
            }
            fs::remove_all(Dir / "listed");
            fs::remove_all(Dir / "given");
        }
    }
}

// An empty list names no FILE: nothing to do, nothing said, status 0, as in a pipeline whose
// search found nothing.
TEST_F(FileListTest, EmptyListDoesNothing) {
    const fs::path list = ListOf({});
    for (const std::string command : {"show", "bump"}) {
        const TChildRun fromFile = RunTool({command, "--json", "--files0-from", list});
        EXPECT_EQ(fromFile.ExitStatus, 0);
        EXPECT_EQ(fromFile.Out, "");
        EXPECT_EQ(fromFile.Err, "");
        // the tests' children read /dev/null as their standard input
        const TChildRun fromInput = RunTool({command, "--files0-from=-"});
        EXPECT_EQ(fromInput.ExitStatus, 0);
        EXPECT_EQ(fromInput.Out + fromInput.Err, "");
    }
}

// A list that cannot be opened or read fails with status 3 and says why; no FILE is touched.
TEST_F(FileListTest, ListThatCannotBeReadFails) {
    fs::create_directory(Dir / "folder");
    struct TUnreadableCase {
        fs::path List;
        std::string Reason;
    };
    const TUnreadableCase cases[] = {
        {Dir / "missing-list", "No such file or directory"},
        {Dir / "folder", "Is a directory"},
    };
    for (const TUnreadableCase& c : cases) {
        SCOPED_TRACE(c.List);
        const TChildRun run = RunTool({"show", "--json", "--files0-from", c.List});
        EXPECT_EQ(run.ExitStatus, 3);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "talmoor-stamp: " + c.List.string() +
                               ": the list of files could not be read (" + c.Reason + ")\n");
    }
}

// A name longer than any path is told by its place in the list and skipped, without holding it;
// the names around it are worked through, and one just short enough goes to the system, which
// refuses it as it would the operand. A last name without its NUL still counts.
TEST_F(FileListTest, NameTooLongIsSkippedByItsPlace) {
    const fs::path client = Dir / "client.exe";
    MakeStampedFile(client, {1000, -2000}, FileEndingWithVersion);
    const std::string longest(LongestPath, 'a');
    const fs::path list = ListOf({client.string(), std::string(LongestPath + 1, 'b'), longest,
                                  std::string(size_t{1} << 20, 'c'), client.string()},
                                 false);
    const TChildRun run = RunTool({"show", "--files0-from", list});
    EXPECT_EQ(run.ExitStatus, 3);
    const std::string shown =
        client.string() + ": Ver: 1.00.0 (release), version 1000, check -2000, consistent\n";
    EXPECT_EQ(run.Out, shown + shown);
    const std::string tooLong = "talmoor-stamp: " + list.string() + ": name %d is longer than " +
                                std::to_string(LongestPath) +
                                " bytes, more than a path can hold; skipped\n";
    const TChildRun operand = RunTool({"show", longest});
    EXPECT_EQ(operand.ExitStatus, 3);
    std::string expected = tooLong;
    expected.replace(expected.find("%d"), 2, "2");
    expected += operand.Err;
    expected += tooLong;
    expected.replace(expected.find("%d"), 2, "4");
    EXPECT_EQ(run.Err, expected);
}

} // namespace
