// What talmoor-stamp asks of the operating system about the client file, seen through strace.

#include "FileBytes.h"
#include "PeFixture.h"
#include "StampFile.h"
#include "Strace.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The calls that move file contents; any of them on the client beyond the expected ones is a fault.
const std::regex DataCall(
    R"(^(read|pread64|readv|preadv2?|mmap|sendfile|copy_file_range|splice|write|pwrite64|writev|pwritev2?|ftruncate|fallocate)\()");
// "pread64(3</tmp/x/game.exe>, "90\0\0", 4, 3143400) = 4": name, count, offset, result.
const std::regex PositionedCall(R"(^(\w+)\(.*, (\d+), (\d+)\) += (-?\d+))");

// A look at a file's status that asks its times too: every stat but a statx for other fields.
const std::regex StatusCall(R"(^(stat|lstat|fstat|newfstatat|fstatat64|statx)\()");
// statx's fourth argument is the mask of what it asks; what it got follows it.
const std::regex TimesAsked(R"(^statx\([^,]+, "[^"]*", [A-Z_|]+, [A-Z_|]*(TIME|BASIC_STATS|ALL))");

struct TFileCalls {
    std::vector<std::string> Opens; // the flags of each open
    std::vector<std::string> Data;  // "pread64 4 at 3143400 = 4", or the raw line
    int Syncs = 0;
    int TimeLooks = 0; // status calls that asked the file's times
};

TFileCalls CallsOnFile(const fs::path& log, const fs::path& file) {
    TFileCalls calls;
    std::ifstream in(log);
    const std::string byName = "\"" + file.string() + "\", ";
    const std::string byDescriptor = "<" + file.string() + ">";
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        const size_t named = line.find(byName);
        const bool onFile =
            named != std::string::npos || line.find(byDescriptor) != std::string::npos;
        if (onFile && std::regex_search(line, StatusCall) &&
            (!line.starts_with("statx(") || std::regex_search(line, TimesAsked))) {
            ++calls.TimeLooks;
        }
        if ((line.starts_with("openat(") || line.starts_with("open(")) &&
            named != std::string::npos) {
            const std::string rest = line.substr(named + byName.size());
            calls.Opens.push_back(rest.substr(0, rest.find_first_of(",)")));
        } else if (line.find(byDescriptor) == std::string::npos) {
            continue;
        } else if (line.starts_with("fsync(") || line.starts_with("fdatasync(")) {
            ++calls.Syncs;
        } else if (std::regex_search(line, DataCall)) {
            calls.Data.push_back(std::regex_search(line, match, PositionedCall)
                                     ? match[1].str() + " " + match[2].str() + " at " +
                                           match[3].str() + " = " + match[4].str()
                                     : line);
        }
    }
    return calls;
}

class TraceTest : public StraceFixture {
protected:
    fs::path Log = Dir / "trace.log";

    // The tool with its arguments, its calls logged with the files' names; faults: strace's own
    // options, such as "-e" "inject=pwrite64:error=EIO:when=2".
    TChildRun Traced(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& faults = {}) {
        std::vector<std::string> options{"-y"};
        options.insert(options.end(), faults.begin(), faults.end());
        std::vector<std::string> command{ToolProgram().string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunUnderStrace(Log, options, command);
    }
};

// Show opens the file once for reading, set with --dry-run once for writing as set does; both
// read the two fields and the MZ header that tells that the file is no PE image, and write
// nothing.
TEST_F(TraceTest, ShowAndDryRunReadTheTwoFieldsAndNothingElse) {
    const std::pair<std::vector<std::string>, std::string> commands[] = {
        {{"show"}, "O_RDONLY"}, {{"set", "--dry-run", "12.34.5"}, "O_RDWR"}};
    for (auto [arguments, access] : commands) {
        SCOPED_TRACE(arguments[0]);
        const fs::path file = Dir / "game.exe";
        MakeStampedFile(file, {1000, -2000});
        arguments.push_back(file.string());
        const TChildRun run = Traced(arguments);
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const TFileCalls calls = CallsOnFile(Log, file);
        ASSERT_EQ(calls.Opens.size(), 1u);
        EXPECT_TRUE(calls.Opens[0].starts_with(access)) << calls.Opens[0];
        EXPECT_EQ(calls.Data,
                  (std::vector<std::string>{"pread64 4 at 3143400 = 4", "pread64 4 at 1414493 = 4",
                                            "pread64 64 at 0 = 64"}));
        EXPECT_EQ(calls.Syncs, 0);
    }
}

// Set reads the old stamp and writes the new one through one descriptor: a file renamed over
// the path or cut short meanwhile cannot be written in place of the one read. Room for both
// fields is made before either is written.
TEST_F(TraceTest, SetReadsAndWritesThroughOneDescriptor) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000});
    const TChildRun run = Traced({"set", "12.34.5", file.string()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const TFileCalls calls = CallsOnFile(Log, file);
    ASSERT_EQ(calls.Opens.size(), 1u);
    EXPECT_TRUE(calls.Opens[0].starts_with("O_RDWR")) << calls.Opens[0];
    // fallocate's last two numbers are the offset and the length, the other way round
    EXPECT_EQ(calls.Data,
              (std::vector<std::string>{"pread64 4 at 3143400 = 4", "pread64 4 at 1414493 = 4",
                                        "pread64 64 at 0 = 64", "fallocate 3143400 at 4 = 0",
                                        "fallocate 1414493 at 4 = 0", "pwrite64 4 at 3143400 = 4",
                                        "pwrite64 4 at 1414493 = 4"}));
    EXPECT_EQ(calls.Syncs, 1);
    // A file system with fine-grained timestamps gives a write after a look at the times a new
    // time of its own, which the flush must then commit: a batch pays that on every file.
    EXPECT_EQ(calls.TimeLooks, 0);
}

struct TImageTraceCase {
    std::string Name;
    std::vector<std::string> Arguments; // the file goes last
    TChecksumFixture Checksum;
    std::vector<std::string> Data;
    int Syncs;
};

// A PE image: beside the stamp only the MZ header and the headers from e_lfanew on are read, each
// at its offset; the whole file only where a CheckSum is set or written, and then once, for the
// CheckSum as found and as the new stamp leaves it alike.
TEST_F(TraceTest, ImageIsReadThroughOnlyForItsChecksum) {
    const std::vector<std::string> stamp = {"pread64 4 at 3143400 = 4", "pread64 4 at 1414493 = 4",
                                            "pread64 64 at 0 = 64", "pread64 176 at 128 = 176"};
    // the 4 MiB file from start to end in blocks of 64 KiB
    std::vector<std::string> wholeFile;
    for (int64_t offset = 0; offset < 4 << 20; offset += 64 << 10) {
        wholeFile.push_back("pread64 65536 at " + std::to_string(offset) + " = 65536");
    }
    const std::vector<std::string> stampWrite = {
        "fallocate 3143400 at 4 = 0", "fallocate 1414493 at 4 = 0", "pwrite64 4 at 3143400 = 4",
        "pwrite64 4 at 1414493 = 4"};
    const std::vector<std::string> checksumWrite = {"fallocate 216 at 4 = 0",
                                                    "pwrite64 4 at 216 = 4"};
    const auto joined = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    const TImageTraceCase cases[] = {
        {"show, no CheckSum", {"show"}, cfZero, stamp, 0},
        {"show, CheckSum set", {"show"}, cfValid, joined({stamp, wholeFile}), 0},
        {"set, no CheckSum", {"set", "12.34.6"}, cfZero, joined({stamp, stampWrite}), 1},
        {"set, CheckSum made stale",
         {"set", "12.34.6"},
         cfValid,
         joined({stamp, wholeFile, stampWrite}),
         1},
        {"set --pe-checksum",
         {"set", "--pe-checksum", "12.34.6"},
         cfValid,
         joined({stamp, wholeFile, stampWrite, checksumWrite}),
         2},
        {"bump --pe-checksum, no CheckSum",
         {"bump", "--pe-checksum"},
         cfZero,
         joined({stamp, wholeFile, stampWrite, checksumWrite}),
         2},
        {"bump --dry-run --pe-checksum",
         {"bump", "--dry-run", "--pe-checksum"},
         cfValid,
         joined({stamp, wholeFile}),
         0},
    };
    for (const TImageTraceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        TPeFixture fixture;
        fixture.Checksum = c.Checksum;
        MakePeFile(file, fixture);
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back(file.string());
        const TChildRun run = Traced(arguments);
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const TFileCalls calls = CallsOnFile(Log, file);
        EXPECT_EQ(calls.Opens.size(), 1u);
        EXPECT_EQ(calls.Data, c.Data);
        EXPECT_EQ(calls.Syncs, c.Syncs);
    }
}

// A read that fails while the file is read through for its CheckSum: show tells the CheckSum
// unreadable and the stamp as it is; set writes the stamp, and fails for the CheckSum it could
// not work out, which it leaves as it was.
TEST_F(TraceTest, FileThatCannotBeReadThroughHasItsChecksumUnread) {
    // of the calls on the file, the stamp's two reads and the headers' two come first
    const fs::path file = Dir / "game.exe";
    const std::vector<std::string> fault = {"-P", file.string(), "-e",
                                            "inject=pread64:error=EIO:when=5"};
    TPeFixture fixture;
    fixture.Checksum = cfValid;
    MakePeFile(file, fixture);
    const TChildRun show = Traced({"show", "--json", file.string()}, fault);
    EXPECT_EQ(show.ExitStatus, 0) << show.Err;
    const auto shown = nlohmann::json::parse(show.Out);
    EXPECT_EQ(shown["version"], 12345);
    EXPECT_EQ(shown["pe"]["checksum"], "unreadable");

    const TBytes expected = WithStampBytes(ReadAllBytes(file), {12346, -24692});
    const TChildRun set =
        Traced({"set", "--json", "--pe-checksum", "12.34.6", file.string()}, fault);
    const std::string message = "The new stamp was written, but the PE checksum cannot be worked "
                                "out: the file could not be read through. (Input/output error)";
    EXPECT_EQ(set.ExitStatus, 3);
    EXPECT_EQ(set.Err, "talmoor-stamp: " + file.string() + ": " + message + "\n");
    const auto written = nlohmann::json::parse(set.Out);
    EXPECT_EQ(written["outcome"], "pe-checksum-unreadable");
    EXPECT_EQ(written["message"], message);
    EXPECT_EQ(written["old"]["pe"]["checksum"], "unreadable");
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

struct TWriteFaultCase {
    std::string Fault;   // the system call that fails, and when
    std::string Message; // the core's text for it
    std::string Outcome; // its name in JSON
    int32_t LeftVersion; // what the file holds afterwards
    int32_t LeftCheck;
};

// A write that fails is reported with the core's message for what became of the stamp, never as
// success, and never "could not write" for a field that was written.
TEST_F(TraceTest, FailedWritesAreToldAsTheyEnded) {
    const TWriteFaultCase cases[] = {
        {"pwrite64:error=EIO:when=1", "Could not write Version to file.", "write-failed", 1000,
         -2000},
        {"pwrite64:error=EIO:when=2",
         "Could not write Checksum to file. The old Version was put back, so the file is "
         "unchanged.",
         "check-write-failed", 1000, -2000},
        {"pwrite64:error=EIO:when=2+",
         "Could not write the new stamp, nor put the old one back. The file may now hold parts "
         "of both, and its stamp be inconsistent.",
         "stamp-half-written", 12345, -2000},
        {"fsync:error=EIO",
         "The new stamp was written but could not be saved to disk. The file may be "
         "inconsistent.",
         "flush-failed", 12345, -24690},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(c.Fault + (json ? " --json" : ""));
            const fs::path file = Dir / "game.exe";
            MakeStampedFile(file, {1000, -2000});
            const TBytes expected =
                WithStampBytes(ReadAllBytes(file), {c.LeftVersion, c.LeftCheck});
            std::vector<std::string> arguments{"set", "12.34.5", file.string()};
            if (json) {
                arguments.insert(arguments.begin() + 1, "--json");
            }
            const TChildRun run = Traced(arguments, {"-e", "inject=" + c.Fault});
            const std::string message = c.Message + " (Input/output error)";
            EXPECT_EQ(run.ExitStatus, 3);
            EXPECT_EQ(run.Err, "talmoor-stamp: " + file.string() + ": " + message + "\n");
            if (json) {
                const auto object = nlohmann::json::parse(run.Out);
                EXPECT_EQ(object["outcome"], c.Outcome);
                EXPECT_EQ(object["message"], message);
                EXPECT_EQ(object["reason"], "Input/output error");
                EXPECT_EQ(object["old"]["version"], 1000);
            } else {
                EXPECT_EQ(run.Out, "");
            }
            EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
        }
    }
}

// Whether the log shows the lock on the file taken.
bool LockTaken(const fs::path& log, const fs::path& file) {
    std::ifstream in(log);
    const std::string onFile = "<" + file.string() + ">";
    for (std::string line; std::getline(in, line);) {
        const bool lock = line.starts_with("fcntl(") || line.starts_with("flock(");
        if (lock && line.find(onFile) != std::string::npos && line.ends_with("= 0")) {
            return true;
        }
    }
    return false;
}

// Two writers on one file: the second, started while the first holds the lock and is held up
// before its first write, waits for it, then reads the stamp the first wrote and replaces it
// whole. Neither reports a stamp the other then tore.
TEST_F(TraceTest, SecondWriterWaitsForTheFirst) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000});
    const TBytes expected = WithStampBytes(ReadAllBytes(file), {307, -614});
    TChildRun first;
    std::atomic<bool> firstDone = false;
    std::thread slow([&] {
        first = Traced({"set", "12.34.5", file.string()},
                       {"-e", "inject=pwrite64:delay_enter=2000000:when=1"});
        firstDone = true;
    });
    while (!firstDone && !LockTaken(Log, file)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const TChildRun second = RunTool({"set", "3.07b", file.string()});
    slow.join();
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(first.Out, file.string() +
                             ": was Ver: 1.00.0 (release), version 1000, check -2000, consistent; "
                             "wrote Ver: 12.34.5 (release), version 12345, check -24690\n");
    EXPECT_EQ(second.ExitStatus, 0) << second.Err;
    EXPECT_EQ(second.Out, file.string() +
                              ": was Ver: 12.34.5 (release), version 12345, check -24690, "
                              "consistent; wrote Ver: 3.07b (beta), version 307, check -614\n");
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

// Two bumps of one file: the second, started while the first holds the lock and is held up
// before its first write, waits for it and reads the stamp the first wrote, so the two make two
// steps, never one.
TEST_F(TraceTest, SecondBumpMakesTheSecondStep) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {12345, -24690});
    const TBytes expected = WithStampBytes(ReadAllBytes(file), {12347, -24694});
    TChildRun first;
    std::atomic<bool> firstDone = false;
    std::thread slow([&] {
        first =
            Traced({"bump", file.string()}, {"-e", "inject=pwrite64:delay_enter=2000000:when=1"});
        firstDone = true;
    });
    while (!firstDone && !LockTaken(Log, file)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const TChildRun second = RunTool({"bump", file.string()});
    slow.join();
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(first.Out, file.string() +
                             ": was Ver: 12.34.5 (release), version 12345, check -24690, "
                             "consistent; wrote Ver: 12.34.6 (release), version 12346, check "
                             "-24692\n");
    EXPECT_EQ(second.ExitStatus, 0) << second.Err;
    EXPECT_EQ(second.Out, file.string() +
                              ": was Ver: 12.34.6 (release), version 12346, check -24692, "
                              "consistent; wrote Ver: 12.34.7 (release), version 12347, check "
                              "-24694\n");
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

} // namespace
