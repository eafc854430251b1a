// `talmoor-stamp show`, run as a real process on real files.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ShowTest : public FolderFixture {
protected:
    // A second call with the same name makes the file anew, which the loop over stamps relies on.
    // Tests that address the files by name later ignore the returned path.
    fs::path Stamped(const std::string& name, const TVersionStamp& stamp) {
        const fs::path file = Dir / name;
        MakeStampedFile(file, stamp);
        return file;
    }
};

struct TShowCase {
    TVersionStamp Stamp;
    std::string Summary;
    int ExitStatus;
};

// The rows fit a rule of halving the check towards zero and comparing it with minus the version:
// -2001 / 2 gives -1000 and passes for 1000, -1999 / 2 gives -999 and does not. 999 and 1000 stand
// on the two sides of the step from beta to release. An inconsistent stamp is still a report, so
// standard error stays empty.
TEST_F(ShowTest, TellsVersionKindValuesAndVerdict) {
    const TShowCase cases[] = {
        {{12345, -24690}, "Ver: 12.34.5 (release), version 12345, check -24690, consistent", 0},
        {{1000, -2000}, "Ver: 1.00.0 (release), version 1000, check -2000, consistent", 0},
        // one past twice the version still halves to it
        {{1000, -2001}, "Ver: 1.00.0 (release), version 1000, check -2001, consistent", 0},
        {{307, -614}, "Ver: 3.07b (beta), version 307, check -614, consistent", 0},
        {{999, -1998}, "Ver: 9.99b (beta), version 999, check -1998, consistent", 0},
        {{12345, 7}, "Ver: 12.34.5 (release), version 12345, check 7, inconsistent", 1},
        {{1000, -1999}, "Ver: 1.00.0 (release), version 1000, check -1999, inconsistent", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Summary);
        const fs::path file = Stamped("game.exe", c.Stamp);
        const TBytes before = ReadAllBytes(file);
        const TChildRun run = RunTool({"show", file.string()});
        EXPECT_EQ(run.ExitStatus, c.ExitStatus);
        EXPECT_EQ(run.Out, file.string() + ": " + c.Summary + "\n");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

// Minus twice 0 is 0, so a file of zeros holds a consistent stamp and passes. 4 MiB is 4194304
// bytes, enough to reach past the version field.
TEST_F(ShowTest, ZeroFilledFileHoldsBetaZero) {
    const fs::path file = Dir / "game.exe";
    MakeSparseFile(file, 4 * 1024 * 1024);
    const TChildRun run = RunTool({"show", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, file.string() + ": Ver: 0.00b (beta), version 0, check 0, consistent\n");
}

// 6 GiB is 6442450944 bytes, more than 32 bits can hold. The file starts as zeros, and the two
// writes put in 12345 and -24690, least significant byte first.
TEST_F(ShowTest, SparseFileOfSeveralGiBReadsLikeASmallOne) {
    const fs::path file = Dir / "huge.exe";
    MakeSparseFile(file, int64_t{6} << 30);
    WriteBytesAt(file, VersionFieldOffset, {0x39, 0x30, 0x00, 0x00});
    WriteBytesAt(file, CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});
    const TChildRun run = RunTool({"show", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, file.string() +
                           ": Ver: 12.34.5 (release), version 12345, check -24690, consistent\n");
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), int64_t{6} << 30);
}

TEST_F(ShowTest, FileSizesAroundTheVersionField) {
    for (const auto& c : SizesAroundTheVersionField()) {
        SCOPED_TRACE(c.Size);
        const fs::path file = Dir / ("size-" + std::to_string(c.Size));
        // Sizes that can hold the version field get a real stamp, which must read back; the others
        // get a plain pattern and must fail without a line on standard output.
        if (c.ExitStatus == 0) {
            MakeStampedFile(file, {1000, -2000}, c.Size);
        } else {
            MakePatternFile(file, c.Size);
        }
        const TBytes before = ReadAllBytes(file);
        const TChildRun run = RunTool({"show", file.string()});
        EXPECT_EQ(run.ExitStatus, c.ExitStatus);
        if (c.ExitStatus == 3) {
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err,
                      "talmoor-stamp: " + file.string() + ": Could not locate Version in file.\n");
        } else {
            EXPECT_EQ(run.Out, file.string() + ": Ver: 1.00.0 (release), version 1000, check "
                                               "-2000, consistent\n");
            EXPECT_EQ(run.Err, "");
        }
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

struct TPathCase {
    std::string Path;
    std::string Reason;
};

TEST_F(ShowTest, PathsThatNameNoClientFileFailAtOnce) {
    const fs::path real = Stamped("game.exe", {1000, -2000});
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
    const TPathCase cases[] = {
        {(Dir / "folder").string(), "Is a directory"},
        // nobody writes to the FIFO: a tool that opened it for reading would wait forever
        {(Dir / "fifo").string(), "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {(Dir / "missing.exe").string(), "No such file or directory"},
        {"", "No such file or directory"},
        {"\"" + real.string() + "\"", "No such file or directory"},
        {real.string() + " ", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const TChildRun run = RunTool({"show", c.Path});
        EXPECT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitStatus, 3);
        EXPECT_EQ(run.Out, "");
        // an empty FILE shows as the shell writes it, so that the line still names it
        const std::string shown = c.Path.empty() ? "''" : c.Path;
        EXPECT_EQ(run.Err, "talmoor-stamp: " + shown + ": Could not open game.exe file. (" +
                               c.Reason + ")\n");
    }
    EXPECT_FALSE(fs::exists(Dir / "missing.exe"));
}

struct TSeveralCase {
    std::vector<std::string> Names;
    int ExitStatus;
};

// A name may come twice, as good.exe does, and gives a line each time. The order of the files does
// not matter to the status: odd.exe with 1 and short.exe with 3 give 3 both ways round.
TEST_F(ShowTest, SeveralFilesGiveOneLineEachAndTheHighestStatus) {
    Stamped("good.exe", {12345, -24690});
    Stamped("odd.exe", {12345, 0});
    MakePatternFile(Dir / "short.exe", 100);
    const TSeveralCase cases[] = {
        {{"good.exe", "good.exe"}, 0},
        {{"good.exe", "odd.exe", "good.exe"}, 1},
        {{"odd.exe", "short.exe", "good.exe"}, 3},
        {{"short.exe", "odd.exe"}, 3},
        {{"missing.exe", "good.exe"}, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"show"};
        std::string out;
        std::string err;
        // Arguments and expected texts grow in the same pass. The last branch takes whatever name
        // is left, here missing.exe, so a new kind of file in the table needs a branch of its own.
        for (const std::string& name : c.Names) {
            const std::string path = (Dir / name).string();
            arguments.push_back(path);
            if (name == "good.exe") {
                out += path + ": Ver: 12.34.5 (release), version 12345, check -24690, consistent\n";
            } else if (name == "odd.exe") {
                out += path + ": Ver: 12.34.5 (release), version 12345, check 0, inconsistent\n";
            } else if (name == "short.exe") {
                err += "talmoor-stamp: " + path + ": Could not locate Version in file.\n";
            } else {
                err += "talmoor-stamp: " + path +
                       ": Could not open game.exe file. (No such file or directory)\n";
            }
        }
        SCOPED_TRACE(testing::PrintToString(c.Names));
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, c.ExitStatus);
        EXPECT_EQ(run.Out, out);
        EXPECT_EQ(run.Err, err);
    }
}

TEST_F(ShowTest, JsonTellsEveryFieldOfAReadStamp) {
    const fs::path file = Stamped("game.exe", {307, -614});
    const fs::path odd = Stamped("odd.exe", {12345, 1});
    const TChildRun run = RunTool({"show", "--json", file.string(), odd.string()});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err, "");
    std::istringstream lines(run.Out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // Compared as a whole, so a key more or less fails. That includes expected and
    // matches_expected, which must be absent without --expect.
    EXPECT_EQ(nlohmann::json::parse(line), (nlohmann::json{
                                               {"path", file.string()},
                                               {"outcome", "ok"},
                                               {"version", 307},
                                               {"check", -614},
                                               {"consistent", true},
                                               {"kind", "beta"},
                                               {"text", "Ver: 3.07b"},
                                               {"message", "File version looks okay."},
                                               {"reason", nullptr},
                                               {"pe", nullptr},
                                           }));
    ASSERT_TRUE(std::getline(lines, line));
    const auto second = nlohmann::json::parse(line);
    EXPECT_EQ(second["consistent"], false);
    EXPECT_EQ(second["kind"], "release");
    EXPECT_EQ(second["check"], 1);
    EXPECT_EQ(second["message"], "File Version does not seem/ncompatible with this tool.");
    EXPECT_FALSE(std::getline(lines, line)) << "one line per file";
}

// The failure goes to both streams. In the object, message repeats the sentence with the system's
// reason in brackets, and reason holds that part alone. The stamp's fields are null, not left out,
// so the keys are those of a stamp that was read.
TEST_F(ShowTest, JsonOfAFailureCarriesMessageAndReason) {
    const std::string missing = (Dir / "missing.exe").string();
    const TChildRun run = RunTool({"show", "--json", missing});
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Err, "talmoor-stamp: " + missing +
                           ": Could not open game.exe file. (No such file or directory)\n");
    EXPECT_EQ(nlohmann::json::parse(run.Out),
              (nlohmann::json{
                  {"path", missing},
                  {"outcome", "open-failed"},
                  {"version", nullptr},
                  {"check", nullptr},
                  {"consistent", nullptr},
                  {"kind", nullptr},
                  {"text", nullptr},
                  {"message", "Could not open game.exe file. (No such file or directory)"},
                  {"reason", "No such file or directory"},
                  {"pe", nullptr},
              }));
}

// Neither 0xFF nor 0xFE can begin a UTF-8 character, so the JSON path has one U+FFFD for each.
// Such a path no longer names the file, so a program cannot open it by the JSON alone.
TEST_F(ShowTest, PathThatIsNotUtf8) {
    const std::string name = "game\xff\xfe.exe";
    const fs::path file = Stamped(name, {1000, -2000});
    const TChildRun json = RunTool({"show", "--json", file.string()});
    EXPECT_EQ(json.ExitStatus, 0);
    const auto object = nlohmann::json::parse(json.Out);
    EXPECT_EQ(object["path"], (Dir / "game\uFFFD\uFFFD.exe").string());
    EXPECT_EQ(object["version"], 1000);

    // plain text passes the name through byte for byte, as the shell gave it
    const TChildRun text = RunTool({"show", file.string()});
    EXPECT_EQ(text.ExitStatus, 0);
    EXPECT_EQ(text.Out,
              file.string() + ": Ver: 1.00.0 (release), version 1000, check -2000, consistent\n");
}

// /dev/full refuses a write with ENOSPC. The stamp itself can be read, so status 3 comes from the
// lost report.
TEST_F(ShowTest, ReportThatCannotBeWrittenIsAFailure) {
    const fs::path file = Stamped("game.exe", {1000, -2000});
    const TChildRun run = RunTool({"show", file.string()}, [] {
        const int full = open("/dev/full", O_WRONLY);
        return full >= 0 && dup2(full, 1) == 1;
    });
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Err, "talmoor-stamp: could not write to standard output\n");
}

struct TExpectCase {
    std::vector<std::string> Names;
    int ExitStatus;
};

// The release gate: every file must hold the expected version in a consistent stamp.
TEST_F(ShowTest, ExpectPassesOnlyFilesThatHoldTheVersion) {
    Stamped("good.exe", {12345, -24690});
    // one past twice the version still halves to it
    Stamped("good-too.exe", {12345, -24691});
    // other.exe has a consistent stamp of another version; odd.exe holds 12345 with a check that
    // does not fit. Both must be turned down, the second although its number is the expected one.
    Stamped("other.exe", {1000, -2000});
    Stamped("odd.exe", {12345, 7});
    MakePatternFile(Dir / "short.exe", 100);
    // The loop adds the path and the line end. short.exe has no entry, as its text goes to
    // standard error; for any other name missing here at() throws.
    const std::map<std::string, std::string> lines = {
        {"good.exe", "Ver: 12.34.5 (release), version 12345, check -24690, consistent; holds the "
                     "expected Ver: 12.34.5"},
        {"good-too.exe", "Ver: 12.34.5 (release), version 12345, check -24691, consistent; holds "
                         "the expected Ver: 12.34.5"},
        {"other.exe", "Ver: 1.00.0 (release), version 1000, check -2000, consistent; not the "
                      "expected Ver: 12.34.5"},
        {"odd.exe", "Ver: 12.34.5 (release), version 12345, check 7, inconsistent; not the "
                    "expected Ver: 12.34.5"},
    };
    const TExpectCase cases[] = {
        {{"good.exe", "good-too.exe"}, 0}, {{"good.exe", "other.exe"}, 1}, {{"odd.exe"}, 1},
        {{"other.exe", "good.exe"}, 1},    {{"good.exe", "short.exe"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Names));
        std::vector<std::string> arguments{"show", "--expect", "12.34.5"};
        std::string out;
        std::string err;
        for (const std::string& name : c.Names) {
            const std::string path = (Dir / name).string();
            arguments.push_back(path);
            if (name == "short.exe") {
                err += "talmoor-stamp: " + path + ": Could not locate Version in file.\n";
            } else {
                out += path + ": " + lines.at(name) + "\n";
            }
        }
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, c.ExitStatus);
        EXPECT_EQ(run.Out, out);
        EXPECT_EQ(run.Err, err);
    }
}

// --expect takes the beta form too, 3.07b standing for 307. The second run asks the same file for
// 1.00.0: 307 is not 1000, so it ends in 1 although the stamp is consistent.
TEST_F(ShowTest, ExpectOfABeta) {
    const fs::path file = Stamped("game.exe", {307, -614});
    const TChildRun run = RunTool({"show", "--expect", "3.07b", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, file.string() + ": Ver: 3.07b (beta), version 307, check -614, consistent; "
                                       "holds the expected Ver: 3.07b\n");
    const TChildRun release = RunTool({"show", "--expect", "1.00.0", file.string()});
    EXPECT_EQ(release.ExitStatus, 1);
}

TEST_F(ShowTest, JsonOfTheGateTellsWhetherEachFileMatched) {
    const fs::path good = Stamped("good.exe", {12345, -24690});
    const fs::path other = Stamped("other.exe", {1000, -2000});
    const fs::path odd = Stamped("odd.exe", {12345, 7});
    const std::string missing = (Dir / "missing.exe").string();
    const TChildRun run = RunTool({"show", "--json", "--expect", "12.34.5", good.string(),
                                   other.string(), odd.string(), missing});
    EXPECT_EQ(run.ExitStatus, 3);
    std::istringstream lines(run.Out);
    std::string line;
    std::vector<nlohmann::json> objects;
    while (std::getline(lines, line)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    // The lines below index up to objects[3], so they must not run with fewer.
    ASSERT_EQ(objects.size(), 4u);
    // the object of a plain show, and the gate's two fields
    nlohmann::json plain = nlohmann::json::parse(RunTool({"show", "--json", good.string()}).Out);
    // The gate must add two keys and change no other, so a plain show's object with these two put
    // in has to equal the gate's. The expected version is the number 12345, not the text 12.34.5.
    plain["expected"] = 12345;
    plain["matches_expected"] = true;
    EXPECT_EQ(objects[0], plain);
    // In argument order. null is for the file that could not be read, false for one that was read
    // and turned down; odd.exe is false because of its check of 7.
    const nlohmann::json matched[] = {true, false, false, nullptr};
    for (size_t index = 0; index < objects.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(objects[index]["expected"], 12345);
        EXPECT_EQ(objects[index]["matches_expected"], matched[index]);
    }
    EXPECT_EQ(objects[2]["consistent"], false);
    EXPECT_EQ(objects[3]["outcome"], "open-failed");
}

struct TNameCase {
    std::string Name;
    std::string Shown; // as a text line shows it
};

// A text line holds one name whatever its characters, quoted as the shell reads it back; JSON
// holds the name itself.
TEST_F(ShowTest, NameWithControlCharactersStaysOnOneLine) {
    // Plain stretches stand in single quotes, control characters in $'...' as a letter or three
    // octal digits: 0x1B becomes \033. C2 85 is the control character U+0085 in UTF-8, so both its
    // bytes are escaped. A quote mark cannot stand inside single quotes, so it's is split into
    // 'it', \' and 's'. The last row has no control character and is shown bare.
    const TNameCase cases[] = {
        {"a\nb", "'a'$'\\n''b'"},
        {"tab\there", "'tab'$'\\t''here'"},
        {"\r\nend", "$'\\r\\n''end'"},
        {"bell\x01", "'bell'$'\\001'"},
        {"esc\x1b[1m", "'esc'$'\\033''[1m'"},
        {"del\x7f", "'del'$'\\177'"},
        {"c1\xc2\x85z", "'c1'$'\\302\\205''z'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"plain name ünï €'s", "plain name ünï €'s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        const fs::path file = Stamped(c.Name, {1000, -2000});
        // Running inside Dir lets the bare name be the argument, so the output starts with Shown
        // and no directory before it.
        const TChildSetup inDir = [this] { return chdir(Dir.Path().c_str()) == 0; };
        const TChildRun run = RunTool({"show", c.Name}, inDir);
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Out,
                  c.Shown + ": Ver: 1.00.0 (release), version 1000, check -2000, consistent\n");
        const TChildRun set = RunTool({"set", "1.00.0", c.Name}, inDir);
        EXPECT_TRUE(set.Out.starts_with(c.Shown + ": was ")) << set.Out;
        EXPECT_EQ(std::count(set.Out.begin(), set.Out.end(), '\n'), 1) << set.Out;
        // With the file gone, the same name must come out quoted in an error message, and the JSON
        // of a failed show must still hold it unquoted.
        fs::remove(file);
        const TChildRun failed = RunTool({"show", c.Name}, inDir);
        EXPECT_EQ(failed.Err, "talmoor-stamp: " + c.Shown +
                                  ": Could not open game.exe file. (No such file or directory)\n");
        const TChildRun json = RunTool({"show", "--json", c.Name}, inDir);
        EXPECT_EQ(nlohmann::json::parse(json.Out)["path"], c.Name);
        // The row shown bare is left out, as the shell would take its spaces and quote mark for
        // syntax. printf %s adds no line end, so a name that ends in one is compared exactly.
        if (c.Shown != c.Name) {
            // the shell reads the quoted form back as the name
            const TChildRun shell = RunChildProgram("/bin/bash", {"-c", "printf %s " + c.Shown});
            EXPECT_EQ(shell.Out, c.Name);
        }
    }
}

struct TUtf8Case {
    std::string Bytes;
    std::string Shown;
};

// In JSON each byte that cannot start a character, and each character cut short, becomes one
// U+FFFD.
TEST_F(ShowTest, JsonReplacesEachInvalidSequence) {
    // E2 82 is a valid start of a three-byte character and counts once. ED may be followed only by
    // 80 to 9F, so in ED A0 80 it stands alone, and A0 and 80 add one mark each.
    const TUtf8Case cases[] = {
        {"\xff\xfe", "\uFFFD\uFFFD"},           // bytes that start no character
        {"\xe2\x82", "\uFFFD"},                 // a three-byte character cut short
        {"\xe2\x82x", "\uFFFDx"},               //
        {"\xf0\x9f\x92", "\uFFFD"},             // a four-byte one
        {"\xc0\xaf", "\uFFFD\uFFFD"},           // an overlong form starts no character
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"}, // a surrogate: cut short, then two more
        {"ok\xc3\xa9", "ok\u00e9"},             // valid stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        // The dot after the bytes is no continuation byte, so it ends a character cut short and
        // must itself come through unchanged.
        const fs::path file = Stamped("game" + c.Bytes + ".exe", {1000, -2000});
        const TChildRun run = RunTool({"show", "--json", file.string()});
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(nlohmann::json::parse(run.Out)["path"],
                  (Dir / ("game" + c.Shown + ".exe")).string());
        fs::remove(file);
    }
}

} // namespace
