// `talmoor-stamp set`, run as a real process on real files.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "OwnFileSystem.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the tool's set command as a child process on files in a temporary directory and compares
// the exit status, the exact text or JSON on both output streams, and the bytes left in the file.
// A typical test makes a file with a known stamp, works out the content wanted afterwards, runs
// the tool and reads the file again. The old content must be read before the run, or there is
// nothing left to compare with. The statuses expected are 0 for a stamp written or announced, 1
// for one left alone as inconsistent and 3 for a failure.
const std::string OldSummary = "was Ver: 1.00.0 (release), version 1000, check -2000, consistent";

class SetTest : public FolderFixture {
protected:
    // Makes the file anew on each call, so a loop that reuses the name starts from 1.00.0 whatever
    // the previous round wrote. The stamp here is the one OldSummary spells out, so the two must
    // change together.
    fs::path Client(const std::string& name = "game.exe") {
        const fs::path file = Dir / name;
        MakeStampedFile(file, {1000, -2000});
        return file;
    }

    // The tool itself, copied where the unprivileged user may run it wherever the build lies.
    fs::path ToolCopy() {
        const fs::path copy = Dir / "talmoor-stamp";
        // Without an overwrite option copy_file throws when the target exists, so a test may call
        // ToolCopy once and must keep the path.
        fs::copy_file(ToolProgram(), copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::group_read |
                                  fs::perms::others_exec | fs::perms::others_read);
        return copy;
    }
};

// The bytes are the fields as they lie in the file, least significant first: 12345 is 0x3039 and
// so 39 30 00 00. The check is minus twice the version in two's complement: -24690 is 0xFFFF9F8E
// and so 8E 9F FF FF. NewSummary is the text after "wrote", which carries no verdict.
struct TSetCase {
    std::string Version;
    TBytes VersionBytes;
    TBytes CheckBytes;
    std::string NewSummary;
};

// The rows cover the beta form, such as 3.07b for 307, and the release form, such as 1.00.0 for
// 1000. Comparing the whole file with the expected content is what shows that the bytes outside
// the two fields stayed as they were.
TEST_F(SetTest, WritesTheVersionAndItsCheckAndNothingElse) {
    const TSetCase cases[] = {
        {"12.34.5",
         {0x39, 0x30, 0x00, 0x00},
         {0x8E, 0x9F, 0xFF, 0xFF},
         "Ver: 12.34.5 (release), version 12345, check -24690"},
        {"99.99.9",
         {0x9F, 0x86, 0x01, 0x00},
         {0xC2, 0xF2, 0xFC, 0xFF},
         "Ver: 99.99.9 (release), version 99999, check -199998"},
        {"1.00.0",
         {0xE8, 0x03, 0x00, 0x00},
         {0x30, 0xF8, 0xFF, 0xFF},
         "Ver: 1.00.0 (release), version 1000, check -2000"},
        {"3.07b",
         {0x33, 0x01, 0x00, 0x00},
         {0x9A, 0xFD, 0xFF, 0xFF},
         "Ver: 3.07b (beta), version 307, check -614"},
        // line-end and end-of-file bytes are ordinary bytes
        {"0.10b",
         {0x0A, 0x00, 0x00, 0x00},
         {0xEC, 0xFF, 0xFF, 0xFF},
         "Ver: 0.10b (beta), version 10, check -20"},
        {"0.00b",
         {0x00, 0x00, 0x00, 0x00},
         {0x00, 0x00, 0x00, 0x00},
         "Ver: 0.00b (beta), version 0, check 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        const fs::path file = Client();
        // The old content with four bytes replaced at each field's offset. The new bytes are
        // literals from the table, not calculated, so a mistake in byte order or sign cannot be
        // made alike by the tool and the test.
        const TBytes expected =
            WithFieldBytes(WithFieldBytes(ReadAllBytes(file), VersionFieldOffset, c.VersionBytes),
                           CheckFieldOffset, c.CheckBytes);
        const TChildRun run = RunTool({"set", c.Version, file.string()});
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Out, file.string() + ": " + OldSummary + "; wrote " + c.NewSummary + "\n");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
    }
}

// Lets the reading side judge the check that set calculates. The ASSERT ends the test if set
// fails, as show would then be looking at the old stamp.
TEST_F(SetTest, WrittenStampReadsBackConsistent) {
    const fs::path file = Client();
    ASSERT_EQ(RunTool({"set", "12.34.5", file.string()}).ExitStatus, 0);
    const TChildRun show = RunTool({"show", file.string()});
    EXPECT_EQ(show.ExitStatus, 0);
    EXPECT_EQ(show.Out, file.string() +
                            ": Ver: 12.34.5 (release), version 12345, check -24690, consistent\n");
}

// The old stamp pairs 12345 with 99 where -24690 would belong, so the report has to call it
// inconsistent and still give its values. With --force that is no obstacle: status 0 and nothing
// on standard error.
TEST_F(SetTest, InconsistentOldStampIsOverwrittenWithForce) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {12345, 99});
    const TBytes expected = WithFieldBytes(
        WithFieldBytes(ReadAllBytes(file), VersionFieldOffset, LittleEndianBytes(1000)),
        CheckFieldOffset, {0x30, 0xF8, 0xFF, 0xFF});
    const TChildRun run = RunTool({"set", "--force", "1.00.0", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, file.string() +
                           ": was Ver: 12.34.5 (release), version 12345, check 99, inconsistent; "
                           "wrote Ver: 1.00.0 (release), version 1000, check -2000\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadBytesAt(file, CheckFieldOffset, 4), (TBytes{0x30, 0xF8, 0xFF, 0xFF}));
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

// A stamp whose check does not match its version is another kind of file or a damaged one:
// without --force it is reported and left alone, also by a dry run, and the other files go on.
TEST_F(SetTest, StampThatDoesNotAddUpIsLeftAlone) {
    // The empty list is a real run, the other a dry run. Both must refuse odd.exe in the same
    // words, but good.exe goes from 1000 to 307 in the first and stays at 1000 in the second.
    const std::vector<std::string> modes[] = {{}, {"--dry-run"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(testing::PrintToString(mode));
        const fs::path odd = Dir / "odd.exe";
        MakeStampedFile(odd, {12345, 99});
        const TBytes oddBefore = ReadAllBytes(odd);
        const fs::path good = Client("good.exe");
        std::vector<std::string> arguments{"set"};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        // odd.exe is named first, so a line for good.exe can appear only if the batch carries on
        // past a refused file.
        arguments.insert(arguments.end(), {"3.07b", odd.string(), good.string()});
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 1);
        EXPECT_EQ(run.Err, "talmoor-stamp: " + odd.string() +
                               ": File Version does not seem/ncompatible with this tool. Left "
                               "alone: it holds Ver: 12.34.5 (release), version 12345, check 99; "
                               "--force overwrites it\n");
        EXPECT_TRUE(run.Out.starts_with(good.string() + ": " + OldSummary + "; ")) << run.Out;
        EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
        EXPECT_EQ(FirstDifferingByte(oddBefore, ReadAllBytes(odd)), "");
        const int32_t goodVersion = mode.empty() ? 307 : 1000;
        EXPECT_EQ(ReadBytesAt(good, VersionFieldOffset, 4), LittleEndianBytes(goodVersion));
    }
}

// A forced dry run passes with status 0 on a stamp that would otherwise be refused. The offsets in
// its text are decimal and the bytes are in file order, 1000 being 0x3E8 and so E8 03 00 00.
TEST_F(SetTest, DryRunWithForceAnnouncesTheOverwrite) {
    const fs::path odd = Dir / "odd.exe";
    MakeStampedFile(odd, {12345, 99});
    const TBytes before = ReadAllBytes(odd);
    const TChildRun run = RunTool({"set", "--dry-run", "--force", "1.00.0", odd.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, odd.string() +
                           ": was Ver: 12.34.5 (release), version 12345, check 99, inconsistent; "
                           "would write Ver: 1.00.0 (release): version 1000 as E8 03 00 00 at "
                           "offset 3143400, check -2000 as 30 F8 FF FF at offset 1414493\n");
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(odd)), "");
}

TEST_F(SetTest, JsonOfAStampLeftAlone) {
    const fs::path odd = Dir / "odd.exe";
    MakeStampedFile(odd, {12345, 99});
    const TBytes before = ReadAllBytes(odd);
    const TChildRun run = RunTool({"set", "--json", "1.00.0", odd.string()});
    EXPECT_EQ(run.ExitStatus, 1);
    const std::string mismatch = "File Version does not seem/ncompatible with this tool.";
    const auto object = nlohmann::json::parse(run.Out);
    EXPECT_EQ(object["outcome"], "left-alone");
    EXPECT_EQ(object["message"], mismatch);
    EXPECT_EQ(object["reason"], nullptr);
    EXPECT_EQ(object["version"], nullptr) << "no new stamp was written";
    EXPECT_EQ(object["dry_run"], false);
    EXPECT_EQ(object["old"], (nlohmann::json{
                                 {"outcome", "ok"},
                                 {"version", 12345},
                                 {"check", 99},
                                 {"consistent", false},
                                 {"kind", "release"},
                                 {"text", "Ver: 12.34.5"},
                                 {"message", mismatch},
                                 {"reason", nullptr},
                                 {"pe", nullptr},
                             }));
    EXPECT_TRUE(
        run.Err.starts_with("talmoor-stamp: " + odd.string() + ": " + mismatch + " Left alone"))
        << run.Err;
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(odd)), "");
}

// For a size that must fail, expected stays the untouched content, so the last comparison also
// rules out a partial write or a lengthened file. The check field lies lower than the version, at
// 1414493 against 3143400, so a file can hold the check whole and still be too short.
TEST_F(SetTest, FileSizesAroundTheVersionField) {
    for (const auto& c : SizesAroundTheVersionField()) {
        SCOPED_TRACE(c.Size);
        const fs::path file = Dir / ("size-" + std::to_string(c.Size));
        MakePatternFile(file, c.Size);
        TBytes expected = ReadAllBytes(file);
        if (c.ExitStatus == 0) {
            expected =
                WithFieldBytes(WithFieldBytes(expected, VersionFieldOffset, {0x39, 0x30, 0, 0}),
                               CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});
        }
        // the pattern's stamp does not add up
        const TChildRun run = RunTool({"set", "--force", "12.34.5", file.string()});
        EXPECT_EQ(run.ExitStatus, c.ExitStatus);
        if (c.ExitStatus == 3) {
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err,
                      "talmoor-stamp: " + file.string() + ": Could not locate Version in file.\n");
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
    }
}

// 8 GiB plus 3 is 8589934595 bytes, past what 32 bits can count. The test reads small windows
// instead of loading the file.
TEST_F(SetTest, SparseFileOfSeveralGiBKeepsItsLength) {
    const fs::path file = Dir / "huge.exe";
    const int64_t size = (int64_t{8} << 30) + 3;
    MakeSparseFile(file, size);
    const TChildRun run = RunTool({"set", "12.34.5", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    // Starts one byte before the field and ends one byte after it, so the neighbours on both sides
    // must still be zero.
    EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset - 1, 6),
              (TBytes{0x00, 0x39, 0x30, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ReadBytesAt(file, CheckFieldOffset - 1, 6),
              (TBytes{0x00, 0x8E, 0x9F, 0xFF, 0xFF, 0x00}));
    // Asks for eight bytes four before the end and must get four, so nothing was added behind the
    // old end.
    EXPECT_EQ(ReadBytesAt(file, size - 4, 8), (TBytes{0, 0, 0, 0}));
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), size);
}

TEST_F(SetTest, PathsThatNameNoClientFileAreLeftAlone) {
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
    const std::string folder = (Dir / "folder").string();
    const std::string fifo = (Dir / "fifo").string();
    const std::string missing = (Dir / "missing.exe").string();
    const std::string quoted = "\"" + Client().string() + "\"";
    const TChildRun run =
        RunTool({"set", "1.00.0", folder, fifo, "/dev/null", missing, "", quoted});
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Out, "");
    const std::string failed = ": Could not open game.exe file. (";
    EXPECT_EQ(run.Err, "talmoor-stamp: " + folder + failed + "Is a directory)\n" +
                           "talmoor-stamp: " + fifo + failed + "Not a regular file)\n" +
                           "talmoor-stamp: /dev/null" + failed + "Not a regular file)\n" +
                           "talmoor-stamp: " + missing + failed + "No such file or directory)\n" +
                           "talmoor-stamp: ''" + failed + "No such file or directory)\n" +
                           "talmoor-stamp: " + quoted + failed + "No such file or directory)\n");
    EXPECT_FALSE(fs::exists(missing)) << "no file is created";
    EXPECT_TRUE(fs::is_empty(Dir / "folder"));
}

// The short file stands in the middle, so the line for last.exe shows that a failure does not end
// the batch. Status 3 covers the whole call although two of the three files are written.
TEST_F(SetTest, SeveralFilesEachGetTheirLineAndAFailureWins) {
    const fs::path first = Client("first.exe");
    const fs::path shorter = Dir / "short.exe";
    // The size without the minus one is enough in ClosedOutputPipeStillWritesEveryFile; one byte
    // less has to fail.
    MakePatternFile(shorter, FileEndingWithVersion - 1);
    const TBytes shortBefore = ReadAllBytes(shorter);
    const fs::path last = Client("last.exe");
    const TChildRun run =
        RunTool({"set", "3.07b", first.string(), shorter.string(), last.string()});
    EXPECT_EQ(run.ExitStatus, 3);
    const std::string wrote = "; wrote Ver: 3.07b (beta), version 307, check -614\n";
    EXPECT_EQ(run.Out, first.string() + ": " + OldSummary + wrote + last.string() + ": " +
                           OldSummary + wrote);
    EXPECT_EQ(run.Err,
              "talmoor-stamp: " + shorter.string() + ": Could not locate Version in file.\n");
    for (const fs::path& file : {first, last}) {
        EXPECT_EQ(ReadBytesAt(file, VersionFieldOffset, 4), (TBytes{0x33, 0x01, 0x00, 0x00}));
    }
    EXPECT_EQ(FirstDifferingByte(shortBefore, ReadAllBytes(shorter)), "");
}

// The text tells the version before the check, although the version's offset is the higher one.
// The JSON list of writes keeps the same order.
TEST_F(SetTest, DryRunShowsTheBytesAndWritesNothing) {
    const fs::path file = Client();
    const TBytes before = ReadAllBytes(file);
    const TChildRun run = RunTool({"set", "--dry-run", "12.34.5", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, file.string() + ": " + OldSummary +
                           "; would write Ver: 12.34.5 (release): version 12345 as 39 30 00 00 at "
                           "offset 3143400, check -24690 as 8E 9F FF FF at offset 1414493\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
}

// The bytes a dry run announces are the ones a real run then puts there.
TEST_F(SetTest, DryRunAnnouncesWhatTheWriteDoes) {
    for (const char* version : {"12.34.5", "0.10b", "9.99b", "99.00.1"}) {
        SCOPED_TRACE(version);
        const fs::path file = Client();
        const TChildRun dry = RunTool({"set", "--dry-run", "--json", version, file.string()});
        ASSERT_EQ(dry.ExitStatus, 0);
        const auto writes = nlohmann::json::parse(dry.Out)["writes"];
        ASSERT_EQ(RunTool({"set", version, file.string()}).ExitStatus, 0);
        // Needed because the loop below checks just the entries it finds: a list with one of them
        // missing would otherwise pass.
        ASSERT_EQ(writes.size(), 2u);
        for (const auto& write : writes) {
            const TBytes bytes = ReadBytesAt(file, write["offset"].get<int64_t>(), 4);
            char text[12];
            // Four two-digit groups and three spaces make 11 characters, and the terminator fills
            // the twelfth.
            std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bytes[0], bytes[1], bytes[2],
                          bytes[3]);
            EXPECT_EQ(write["bytes"], text) << write["field"];
        }
    }
}

TEST_F(SetTest, DryRunOnAFileThatCannotBeReadFails) {
    const std::string missing = (Dir / "missing.exe").string();
    const TChildRun run = RunTool({"set", "--dry-run", "1.00.0", missing});
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "talmoor-stamp: " + missing +
                           ": Could not open game.exe file. (No such file or directory)\n");
}

// Pins the whole object, so a key added to the tool's output must be added here too. The top level
// tells the new stamp, old the one it replaced. With nothing to report, warnings is an empty array
// while pe and reason are null.
TEST_F(SetTest, JsonTellsTheNewStampTheOldOneAndTheBytes) {
    const fs::path file = Client();
    const TChildRun run = RunTool({"set", "--json", "12.34.5", file.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    const nlohmann::json old{
        {"outcome", "ok"},
        {"version", 1000},
        {"check", -2000},
        {"consistent", true},
        {"kind", "release"},
        {"text", "Ver: 1.00.0"},
        {"message", "File version looks okay."},
        {"reason", nullptr},
        {"pe", nullptr},
    };
    // The outer braces make an array, as their elements are objects; the inner ones make objects,
    // as each element is a pair that starts with a string. Array order counts in the comparison.
    const nlohmann::json writes = {
        {{"field", "version"}, {"offset", 3143400}, {"bytes", "39 30 00 00"}},
        {{"field", "check"}, {"offset", 1414493}, {"bytes", "8E 9F FF FF"}},
    };
    EXPECT_EQ(nlohmann::json::parse(run.Out), (nlohmann::json{
                                                  {"path", file.string()},
                                                  {"outcome", "ok"},
                                                  {"version", 12345},
                                                  {"check", -24690},
                                                  {"consistent", true},
                                                  {"kind", "release"},
                                                  {"text", "Ver: 12.34.5"},
                                                  {"message", "File Version update success."},
                                                  {"reason", nullptr},
                                                  {"dry_run", false},
                                                  {"old", old},
                                                  {"writes", writes},
                                                  {"pe", nullptr},
                                                  {"warnings", nlohmann::json::array()},
                                              }));
}

TEST_F(SetTest, JsonOfAFailedSet) {
    const std::string name = "game\xff.exe";
    const fs::path shorter = Dir / name;
    MakePatternFile(shorter, 10);
    const TChildRun run = RunTool({"set", "--json", "1.00.0", shorter.string()});
    EXPECT_EQ(run.ExitStatus, 3);
    const auto object = nlohmann::json::parse(run.Out);
    EXPECT_EQ(object["path"], (Dir / "game\uFFFD.exe").string());
    EXPECT_EQ(object["outcome"], "version-not-found");
    EXPECT_EQ(object["message"], "Could not locate Version in file.");
    EXPECT_EQ(object["reason"], nullptr);
    EXPECT_EQ(object["version"], nullptr);
    EXPECT_EQ(object["old"]["outcome"], "version-not-found");
    EXPECT_EQ(object["old"]["version"], nullptr);
    EXPECT_EQ(run.Err,
              "talmoor-stamp: " + shorter.string() + ": Could not locate Version in file.\n");
}

fs::path StampedFile(const fs::path& dir, const TVersionStamp& stamp) {
    const fs::path file = dir / "game.exe";
    MakeStampedFile(file, stamp);
    return file;
}

struct TJsonFailureCase {
    const char* Name;
    std::function<fs::path(const fs::path& dir)> File;
    int64_t FileSizeLimit; // 0: none
    const char* Outcome;
};

// After a failure or a refusal no new stamp is in the file: set and bump tell the same object of
// the same file, the new stamp's fields null and no writes.
TEST_F(SetTest, JsonAfterAFailureIsTheSameInSetAndBump) {
    const TJsonFailureCase cases[] = {
        {"missing", [](const fs::path& dir) { return dir / "missing.exe"; }, 0, "open-failed"},
        {"inconsistent stamp",
         [](const fs::path& dir) {
             return StampedFile(dir, {1000, 99});
         },
         0, "left-alone"},
        {"size limit below the version field",
         [](const fs::path& dir) {
             return StampedFile(dir, {1000, -2000});
         },
         1024 * 1024, "write-failed"},
    };
    for (const TJsonFailureCase& c : cases) {
        std::optional<nlohmann::json> first;
        for (const char* command : {"set", "bump"}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + command);
            const fs::path file = c.File(Dir.Path());
            std::vector<std::string> arguments{command, "--json", file.string()};
            if (command == std::string("set")) {
                arguments.insert(arguments.begin() + 2, "1.00.1");
            }
            const int64_t limit = c.FileSizeLimit;
            const TChildRun run = RunTool(arguments, [limit] {
                return limit == 0 || LowerFileSizeLimit(limit, fzSignalIgnored);
            });
            const auto object = nlohmann::json::parse(run.Out);
            EXPECT_EQ(object["outcome"], c.Outcome);
            for (const char* field : {"version", "check", "consistent", "kind", "text"}) {
                EXPECT_EQ(object[field], nullptr) << field;
            }
            EXPECT_EQ(object["writes"], nlohmann::json::array());
            if (first) {
                EXPECT_EQ(object, *first);
            }
            first = object;
            fs::remove(file);
        }
    }
}

struct TNoRoomCase {
    const char* Name;
    int64_t FileSizeLimit; // 0: none
    bool FullFileSystem;   // the fields lie in holes of a full file system
    const char* Reason;
};

// Where set fails for want of room, its dry run fails the same way, with the same message and
// status, and neither touches the file.
TEST_F(SetTest, DryRunFailsWhereSetFindsNoRoom) {
    const TNoRoomCase cases[] = {
        {"size limit below both fields", 1024 * 1024, false, "File too large"},
        {"size limit between the fields", 2 * 1024 * 1024, false, "File too large"},
        {"size limit inside the version field", VersionFieldOffset + 3, false, "File too large"},
        {"fields in holes of a full file system", 0, true, "No space left on device"},
    };
    for (const TNoRoomCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::optional<TOwnFileSystem> small;
        fs::path file = Client();
        if (c.FullFileSystem) {
            small.emplace(Dir / "small", 1024 * 1024);
            if (!small->Mounted()) {
                GTEST_SKIP() << "mounting a small file system needs root";
            }
            file = *small / "game.exe";
            MakeSparseFile(file, FileEndingWithVersion);
            small->Fill();
        }
        const TBytes before = ReadAllBytes(file);
        const int64_t limit = c.FileSizeLimit;
        const std::string failure = "talmoor-stamp: " + file.string() +
                                    ": Could not write Version to file. (" + c.Reason + ")\n";
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(dryRun ? "--dry-run" : "set");
            std::vector<std::string> arguments{"set", "12.34.5", file.string()};
            if (dryRun) {
                arguments.insert(arguments.begin() + 1, "--dry-run");
            }
            const TChildRun run = RunTool(arguments, [limit] {
                return limit == 0 || LowerFileSizeLimit(limit, fzSignalIgnored);
            });
            EXPECT_EQ(run.ExitStatus, 3);
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, failure);
        }
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

// ShowReason counts only when ShowStatus is not 0. Set and its dry run must fail with status 3 in
// each case, so they need a reason here but no status.
struct TFileModeCase {
    std::string Name;
    fs::perms Mode;
    bool AsRoot; // keep the privileges the test runs with, when that is root
    int ShowStatus;
    std::string ShowReason;
    std::string SetReason;
};

// A file may be shown when it can be read, and set only when it can be read and written; a file
// whose mode lets nobody write is not written by root either.
TEST_F(SetTest, FileModesDecideWhatMayBeDone) {
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms writeOnly =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const TFileModeCase cases[] = {
        {"read-only, unprivileged", readOnly, false, 0, "", "Permission denied"},
        {"read-only, as root", readOnly, true, 0, "", "The file is read-only"},
        // its stamp cannot be read, so it is not written
        {"write-only, unprivileged", writeOnly, false, 3, "Permission denied", "Permission denied"},
    };
    const fs::path tool = ToolCopy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.AsRoot && geteuid() != 0) {
            continue; // only root can show that root is refused
        }
        const fs::path file = Client();
        fs::permissions(file, c.Mode);
        const TBytes before = ReadAllBytes(file);
        // The default setup leaves the child with the privileges of the test. The other gives them
        // up for the child, so the test itself can go on making files and changing modes.
        const TChildSetup setup = c.AsRoot ? TChildSetup{} : TChildSetup{SwitchToUnprivilegedUser};
        const std::string refused =
            "talmoor-stamp: " + file.string() + ": Could not open game.exe file. (";

        const TChildRun show = RunChildProgram(tool, {"show", file.string()}, setup);
        EXPECT_EQ(show.ExitStatus, c.ShowStatus) << show.Err;
        if (c.ShowStatus == 0) {
            EXPECT_EQ(show.Out,
                      file.string() +
                          ": Ver: 1.00.0 (release), version 1000, check -2000, consistent\n");
            EXPECT_EQ(show.Err, "");
        } else {
            EXPECT_EQ(show.Out, "");
            EXPECT_EQ(show.Err, refused + c.ShowReason + ")\n");
        }
        // the dry run is refused as the write is
        for (const std::string dryRun : {"", "--dry-run"}) {
            std::vector<std::string> arguments = {"set", "12.34.5", file.string()};
            if (!dryRun.empty()) {
                arguments.insert(arguments.begin() + 1, dryRun);
            }
            SCOPED_TRACE(testing::PrintToString(arguments));
            const TChildRun set = RunChildProgram(tool, arguments, setup);
            EXPECT_EQ(set.ExitStatus, 3);
            EXPECT_EQ(set.Out, "");
            EXPECT_EQ(set.Err, refused + c.SetReason + ")\n");
        }
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
        // Gives the owner access again, as the next round's Client() makes a file of the same name
        // in its place.
        fs::permissions(file, fs::perms::owner_all);
    }
}

// A reader that goes away (`set ... *.exe | head -1`) must not stop the batch halfway: every
// file is still written, and the lost report is told on standard error with status 3.
TEST_F(SetTest, ClosedOutputPipeStillWritesEveryFile) {
    std::vector<std::string> arguments{"set", "12.34.5"};
    std::vector<fs::path> files;
    for (int index = 0; index < 300; ++index) {
        files.push_back(Dir / ("client-" + std::to_string(index) + ".exe"));
        MakeSparseFile(files.back(), FileEndingWithVersion); // holds 0.00b, consistent
        arguments.push_back(files.back().string());
    }
    const TChildRun run = RunTool(arguments, [] {
        // Both ends are made in the child and the read end is closed there, so nobody can read and
        // a write fails with EPIPE. The write end then takes the place of descriptor 1, the tool's
        // standard output.
        int ends[2];
        // the caller's disposition of SIGPIPE is its default, which would kill the tool
        return signal(SIGPIPE, SIG_DFL) != SIG_ERR && pipe(ends) == 0 && close(ends[0]) == 0 &&
               dup2(ends[1], 1) == 1;
    });
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Err, "talmoor-stamp: could not write to standard output\n");
    // The files were made of zeros, so one zeroed buffer of the same length serves for all of
    // them. The round brackets matter: braces would ask for a list of one byte.
    TBytes expected(static_cast<size_t>(FileEndingWithVersion));
    expected = WithFieldBytes(WithFieldBytes(expected, VersionFieldOffset, {0x39, 0x30, 0, 0}),
                              CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});
    int written = 0;
    for (const fs::path& file : files) {
        written += FirstDifferingByte(expected, ReadAllBytes(file)).empty() ? 1 : 0;
    }
    EXPECT_EQ(written, 300);
}

// Below the version field's offset the file size limit makes the write fail with EFBIG; inside
// the field the system first stores the bytes below the limit, which go back. A shell's
// `ulimit -f` leaves the signal that comes with it at its default, which would kill the tool
// without a word; the tool reports the failed write either way, and the file keeps its stamp.
TEST_F(SetTest, FailingWriteIsReportedAsAFailure) {
    // 1 MiB lies below both fields. The second limit lets two of the version's four bytes through:
    // 39 30 would land on the old E8 03, and the tool has to put those back. The check at 1414493
    // is below that limit, so a check written after the failed version would succeed and show up
    // in the comparison too.
    for (const int64_t limit : {int64_t{1024 * 1024}, VersionFieldOffset + 2}) {
        for (const bool callerIgnoresSignal : {true, false}) {
            SCOPED_TRACE(std::to_string(limit) +
                         (callerIgnoresSignal ? ", SIGXFSZ ignored" : ", SIGXFSZ at its default"));
            const fs::path file = Client();
            const TBytes before = ReadAllBytes(file);
            const TChildRun run = RunTool({"set", "12.34.5", file.string()}, [&] {
                return LowerFileSizeLimit(limit,
                                          callerIgnoresSignal ? fzSignalIgnored : fzSignalDefault);
            });
            EXPECT_EQ(run.ExitStatus, 3);
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, "talmoor-stamp: " + file.string() +
                                   ": Could not write Version to file. (File too large)\n");
            EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
        }
    }
}

// Sets or clears the immutable attribute (chattr +i), which even root may not write past.
bool SetImmutable(const fs::path& path, bool immutable) {
    // Read access is enough for both ioctl calls. An immutable file cannot be opened for writing,
    // so a writable descriptor could not be had for clearing the attribute.
    const int file = open(path.c_str(), O_RDONLY);
    int flags = 0;
    bool done = file >= 0 && ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes one bit of the flags just read and keeps the others. If the open or the read failed,
    // done is false and the call below is not made, so the zero from the initialisation is not
    // stored.
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    close(file);
    return done;
}

// Refuse gets both the file system and the file because the cases act on different ones: the first
// on the mount, the second on the file. It returns whether the refusal is in place.
struct TRefusedFileCase {
    const char* Name;
    std::function<bool(TOwnFileSystem&, const fs::path&)> Refuse; // makes set refuse the file
    const char* Reason;
};

// Files that set refuses though root runs it: the dry run opens them as set does and fails them
// with the same message and status, where only reading them would pass.
TEST_F(SetTest, DryRunFailsWhereSetIsRefusedEvenForRoot) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system and setting the immutable attribute need root";
    }
    const TRefusedFileCase cases[] = {
        {"on a read-only mount",
         [](TOwnFileSystem& own, const fs::path&) { return own.MakeReadOnly(); },
         "Read-only file system"},
        {"immutable",
         [](TOwnFileSystem&, const fs::path& file) { return SetImmutable(file, true); },
         "Operation not permitted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made afresh for each case, so the read-only mount of the first does not reach the
        // second. 8 MiB leaves room for the version field, about 3 MiB in.
        TOwnFileSystem own(Dir / "own", 8 * 1024 * 1024);
        ASSERT_TRUE(own.Mounted());
        const fs::path file = own / "game.exe";
        MakeStampedFile(file, {1000, -2000});
        const TBytes before = ReadAllBytes(file);
        // Comes after the file is made and read, since neither a read-only mount nor an immutable
        // file would take the stamp. Without the refusal in place the runs below would prove
        // nothing, hence ASSERT.
        ASSERT_TRUE(c.Refuse(own, file));
        const std::string refused = "talmoor-stamp: " + file.string() +
                                    ": Could not open game.exe file. (" + c.Reason + ")\n";
        const TChildRun show = RunTool({"show", file.string()});
        EXPECT_EQ(show.ExitStatus, 0) << "reading is still allowed: " << show.Err;
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"set", "12.34.5", file.string()},
              std::vector<std::string>{"set", "--dry-run", "12.34.5", file.string()}}) {
            SCOPED_TRACE(arguments[1]);
            const TChildRun run = RunTool(arguments);
            EXPECT_EQ(run.ExitStatus, 3);
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, refused);
        }
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
        // An immutable file cannot be deleted, not by root either, so the attribute has to go
        // before the clean-up. On the read-only mount it was not set and the call changes nothing,
        // hence the ignored result.
        SetImmutable(file, false);
    }
}

} // namespace
