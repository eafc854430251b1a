// A stamp is whole or untouched, whatever befalls the write: injected I/O errors on either field,
// a full file system, termination signals between the fields, a second writer. The writes run in
// a real process (stamp_write_probe, which calls WriteStamp as the window's Save does), faults
// injected by strace; each case checks the exit status, the outcome, the message and every byte.

#include "ChildProcess.h"
#include "OwnFileSystem.h"
#include "StampFile.h"
#include "StampMessages.h"
#include "Strace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

const TVersionStamp OldStamp{1000, -2000};
const TVersionStamp NewStamp{12345, -24690};

const std::string NewStampArguments[] = {std::to_string(NewStamp.Version),
                                         std::to_string(NewStamp.Check)};

// What the file should hold afterwards, field by field.
enum TExpectedStamp { esOld, esNew, esNewVersionOldCheck };

TBytes Expected(TBytes bytes, TExpectedStamp stamp) {
    if (stamp == esOld) {
        return bytes;
    }
    bytes =
        WithFieldBytes(std::move(bytes), VersionFieldOffset, LittleEndianBytes(NewStamp.Version));
    if (stamp == esNew) {
        bytes =
            WithFieldBytes(std::move(bytes), CheckFieldOffset, LittleEndianBytes(NewStamp.Check));
    }
    return bytes;
}

class StampWriteSafetyTest : public StraceFixture {
protected:
    // The program with its arguments under strace with these options, its children too.
    static TChildRun Traced(const std::vector<std::string>& command,
                            const std::vector<std::string>& straceOptions, const fs::path& scratch,
                            const TChildSetup& setup = WithoutLeakCheck) {
        std::vector<std::string> options{"-f"};
        options.insert(options.end(), straceOptions.begin(), straceOptions.end());
        return RunUnderStrace(scratch / "trace.log", options, command, setup);
    }

    // The probe writing NewStamp into the client under strace with these options.
    TChildRun ProbeUnder(const std::vector<std::string>& straceOptions, const fs::path& scratch,
                         const TChildSetup& setup = WithoutLeakCheck) const {
        return Traced(
            {STAMP_WRITE_PROBE, Client.string(), NewStampArguments[0], NewStampArguments[1]},
            straceOptions, scratch, setup);
    }
};

// What the probe says: the result's number, then the message.
std::string ProbeSays(TStampAccessResult result, const std::string& message) {
    return std::to_string(result) + "\n" + message + "\n";
}

const std::string WriteDone = ProbeSays(saOk, "File Version update success.");

struct TFaultCase {
    const char* Injection;
    int ExitStatus;
    std::string Out;
    TExpectedStamp Stamp;
};

const std::string CheckNotWritten =
    "Could not write Checksum to file. The old Version was put back, so the file is unchanged.";
const std::string HalfWritten = "Could not write the new stamp, nor put the old one back. The "
                                "file may now hold parts of both, and its stamp be inconsistent.";

TEST_F(StampWriteSafetyTest, InjectedFaultsLeaveTheStampWholeOrSaySoPlainly) {
    const TFaultCase cases[] = {
        // The version field, written first, fails: nothing of the new stamp is there.
        {"pwrite64:error=EIO:when=1", 1,
         ProbeSays(saWriteFailed, "Could not write Version to file. (Input/output error)"), esOld},
        // The check fails after the version was written: the old version goes back.
        {"pwrite64:error=EIO:when=2", 1,
         ProbeSays(saCheckWriteFailed, CheckNotWritten + " (Input/output error)"), esOld},
        {"pwrite64:error=ENOSPC:when=2", 1,
         ProbeSays(saCheckWriteFailed, CheckNotWritten + " (No space left on device)"), esOld},
        // Putting the old version back fails too.
        {"pwrite64:error=EIO:when=2+", 1,
         ProbeSays(saStampHalfWritten, HalfWritten + " (Input/output error)"),
         esNewVersionOldCheck},
        // No room for one of the fields: the write fails before a byte changes.
        {"fallocate:error=ENOSPC:when=1", 1,
         ProbeSays(saWriteFailed, "Could not write Version to file. (No space left on device)"),
         esOld},
        {"fallocate:error=ENOSPC:when=2", 1,
         ProbeSays(saWriteFailed, "Could not write Version to file. (No space left on device)"),
         esOld},
        // A file system that cannot reserve room gets the write as it is.
        {"fallocate:error=EOPNOTSUPP", 0, WriteDone, esNew},
        // Both fields were written; whether they reached the disk is not known.
        {"fsync:error=EIO", 1,
         ProbeSays(saFlushFailed, "The new stamp was written but could not be saved to disk. The "
                                  "file may be inconsistent. (Input/output error)"),
         esNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Injection);
        MakeStampedFile(Client, OldStamp);
        const TBytes expected = Expected(ReadAllBytes(Client), c.Stamp);
        const TChildRun run = ProbeUnder({"-e", std::string("inject=") + c.Injection}, Dir.Path());
        EXPECT_EQ(run.ExitStatus, c.ExitStatus) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

// The check fails and the old version goes back, but forcing it to storage fails: the file reads
// as the old stamp, yet what the storage holds is not known, so the message only says the file may
// hold parts of both.
TEST_F(StampWriteSafetyTest, PutBackThatMayNotReachStorageIsNotToldAsUnchanged) {
    MakeStampedFile(Client, OldStamp);
    const TBytes expected = ReadAllBytes(Client);
    const TChildRun run = ProbeUnder(
        {"-e", "inject=pwrite64:error=EIO:when=2", "-e", "inject=fsync:error=EIO"}, Dir.Path());
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    EXPECT_EQ(run.Out, ProbeSays(saStampHalfWritten, HalfWritten + " (Input/output error)"));
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
}

struct TSignalCase {
    const char* Name;
    int ExitStatus;
    bool CallerIgnoresIt;
};

// The signal comes with the first field's write; it takes effect once the stamp is whole.
TEST_F(StampWriteSafetyTest, SignalBetweenTheFieldsWaitsForTheWholeStamp) {
    const TSignalCase cases[] = {
        {"SIGTERM", 128 + SIGTERM, false},
        {"SIGINT", 128 + SIGINT, false},
        {"SIGHUP", 128 + SIGHUP, false},
        {"SIGQUIT", 128 + SIGQUIT, false},
        {"SIGTERM", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.CallerIgnoresIt ? " ignored" : ""));
        MakeStampedFile(Client, OldStamp);
        const TBytes expected = Expected(ReadAllBytes(Client), esNew);
        const int number = c.ExitStatus == 0 ? SIGTERM : c.ExitStatus - 128;
        const TChildRun run = ProbeUnder(
            {"-e", std::string("inject=pwrite64:signal=") + c.Name + ":when=1"}, Dir.Path(), [&] {
                return WithoutLeakCheck() &&
                       (!c.CallerIgnoresIt || signal(number, SIG_IGN) != SIG_ERR);
            });
        EXPECT_EQ(run.ExitStatus, c.ExitStatus) << run.Err;
        EXPECT_EQ(run.Out, c.ExitStatus == 0 ? WriteDone : "");
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

struct TToolFaultCase {
    const char* Injection;
    int ExitStatus;
    std::string Err; // after "talmoor-stamp: PATH: "
    TExpectedStamp Stamp;
};

// talmoor-stamp's set gets the same safety from the core, and says what happened in its words.
TEST_F(StampWriteSafetyTest, SetOfTheCommandLineGetsTheSameSafety) {
    const TToolFaultCase cases[] = {
        {"pwrite64:error=EIO:when=2", 3, CheckNotWritten + " (Input/output error)", esOld},
        {"pwrite64:error=EIO:when=2+", 3, HalfWritten + " (Input/output error)",
         esNewVersionOldCheck},
        {"pwrite64:signal=SIGTERM:when=1", 128 + SIGTERM, "", esNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Injection);
        MakeStampedFile(Client, OldStamp);
        const TBytes expected = Expected(ReadAllBytes(Client), c.Stamp);
        const TChildRun run = Traced({TALMOOR_STAMP_PROGRAM, "set", "12.34.5", Client.string()},
                                     {"-e", std::string("inject=") + c.Injection}, Dir.Path());
        EXPECT_EQ(run.ExitStatus, c.ExitStatus) << run.Err;
        EXPECT_EQ(run.Err,
                  c.Err.empty() ? "" : "talmoor-stamp: " + Client.string() + ": " + c.Err + "\n");
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

struct TBatchSignalCase {
    const char* Name;
    int Number;
};

// No core files from the signals whose default writes one.
bool WithoutCoreFiles() {
    const rlimit none{0, 0};
    return WithoutLeakCheck() && setrlimit(RLIMIT_CORE, &none) == 0;
}

// The names as FILE operands or, one hold spanning the files, from a list.
std::vector<std::string> Naming(const fs::path (&clients)[3], bool listed, const fs::path& list) {
    if (!listed) {
        return {clients[0].string(), clients[1].string(), clients[2].string()};
    }
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    for (const fs::path& client : clients) {
        out << client.string() << '\0';
    }
    return {"--files0-from=" + list.string()};
}

// Every signal that would end talmoor-stamp and can be caught comes with the second file's first
// field: that file is finished, its line (text or JSON) written out whole with the first one's,
// and only then does the signal end the tool; the third file is never touched.
TEST_F(StampWriteSafetyTest, SignalDuringABatchEndsItOnceTheFileUnderWayIsTold) {
    const TBatchSignalCase cases[] = {
        {"SIGTERM", SIGTERM},         {"SIGINT", SIGINT},       {"SIGHUP", SIGHUP},
        {"SIGQUIT", SIGQUIT},         {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
        {"SIGALRM", SIGALRM},         {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
        {"SIGXCPU", SIGXCPU},         {"SIGIO", SIGIO},         {"SIGPWR", SIGPWR},
        {"SIGRTMIN+2", SIGRTMIN + 2},
    };
    const fs::path clients[] = {Dir / "a.exe", Dir / "b.exe", Dir / "c.exe"};
    for (const auto& c : cases) {
        for (const int variant : {0, 1, 2, 3}) {
            const bool json = (variant & 1) != 0;
            const bool listed = (variant & 2) != 0;
            SCOPED_TRACE(std::string(c.Name) + (json ? " --json" : "") +
                         (listed ? " from a list" : ""));
            std::vector<std::string> command{TALMOOR_STAMP_PROGRAM, "set", "12.34.5"};
            if (json) {
                command.push_back("--json");
            }
            TBytes expected[std::size(clients)];
            for (size_t index = 0; index < std::size(clients); ++index) {
                MakeStampedFile(clients[index], OldStamp);
                expected[index] = Expected(ReadAllBytes(clients[index]), index < 2 ? esNew : esOld);
            }
            for (const std::string& naming : Naming(clients, listed, Dir / "list")) {
                command.push_back(naming);
            }
            const TChildRun run = Traced(
                command, {"-e", "inject=pwrite64:signal=" + std::to_string(c.Number) + ":when=3"},
                Dir.Path(), WithoutCoreFiles);
            EXPECT_EQ(run.ExitStatus, 128 + c.Number) << run.Err;
            std::vector<std::string> lines;
            for (size_t start = 0, end; (end = run.Out.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                lines.push_back(run.Out.substr(start, end - start));
            }
            ASSERT_EQ(lines.size(), 2u) << run.Out;
            EXPECT_TRUE(run.Out.ends_with('\n')) << "no line is cut";
            for (size_t index = 0; index < lines.size(); ++index) {
                if (json) {
                    const auto object = nlohmann::json::parse(lines[index]);
                    EXPECT_EQ(object["path"], clients[index].string());
                    EXPECT_EQ(object["outcome"], "ok");
                } else {
                    EXPECT_TRUE(lines[index].starts_with(clients[index].string() + ": was "))
                        << lines[index];
                }
            }
            for (size_t index = 0; index < std::size(clients); ++index) {
                EXPECT_EQ(FirstDifferingByte(expected[index], ReadAllBytes(clients[index])), "")
                    << clients[index];
            }
        }
    }
}

// One writer is slowed down after its first field; a second one starts meanwhile, waits for the
// first, then writes its own stamp whole.
TEST_F(StampWriteSafetyTest, SecondWriterWaitsForTheFirst) {
    MakeStampedFile(Client, OldStamp);
    const TBytes secondStamp = WithStampBytes(ReadAllBytes(Client), {307, -614});
    const fs::path firstScratch = Dir / "first";
    fs::create_directory(firstScratch);
    auto first = std::async(std::launch::async, [&] {
        return ProbeUnder({"-e", "inject=pwrite64:delay_exit=800000:when=1"}, firstScratch);
    });
    // The second starts once the first has written its version.
    const TBytes newVersion = LittleEndianBytes(NewStamp.Version);
    while (ReadBytesAt(Client, VersionFieldOffset, 4) != newVersion &&
           first.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    }
    const TChildRun second = RunChildProgram(STAMP_WRITE_PROBE, {Client.string(), "307", "-614"});
    const TChildRun firstRun = first.get();
    EXPECT_EQ(firstRun.ExitStatus, 0) << firstRun.Err;
    EXPECT_EQ(firstRun.Out, WriteDone);
    EXPECT_EQ(second.ExitStatus, 0) << second.Err;
    EXPECT_EQ(second.Out, WriteDone);
    EXPECT_EQ(FirstDifferingByte(secondStamp, ReadAllBytes(Client)), "");
}

struct TFullDiskCase {
    const char* Name;
    bool VersionInAHole;
    bool CheckInAHole;
    TStampAccessResult Result;
};

// A sparse client on a full disk: the fields that lie in holes need room the disk lacks.
TEST_F(StampWriteSafetyTest, FullDiskFailsTheWriteBeforeAByteChanges) {
    TOwnFileSystem small(Dir / "small", 1024 * 1024);
    if (!small.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root; a file size limit below the "
                        "version field (StampFilePosixTest) covers a failed first field instead";
    }
    const TFullDiskCase cases[] = {
        {"check in a hole", false, true, saWriteFailed},
        {"version in a hole", true, false, saWriteFailed},
        {"both in holes", true, true, saWriteFailed},
        {"neither in a hole", false, false, saOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path client = small / "game.exe";
        MakeSparseFile(client, FileEndingWithVersion + 4096);
        if (!c.VersionInAHole) {
            WriteBytesAt(client, VersionFieldOffset - 2, {0x11, 0x22, 0xE8, 0x03, 0, 0, 0x33});
        }
        if (!c.CheckInAHole) {
            WriteBytesAt(client, CheckFieldOffset - 2, {0x44, 0x55, 0x30, 0xF8, 0xFF, 0xFF, 0x66});
        }
        small.Fill();
        const TBytes before = ReadAllBytes(client);
        const TBytes expected = c.Result == saOk ? Expected(before, esNew) : before;

        const TStampOutcome write = WriteStamp(client, NewStamp);
        EXPECT_EQ(write.Result, c.Result);
        if (c.Result != saOk) {
            EXPECT_EQ(write.Reason, std::errc::no_space_on_device);
            EXPECT_STREQ(StampMessageFor(*FailureOccasionOf(write)).Text,
                         "Could not write Version to file.");
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(client)), "");
        fs::remove(small / "filler");
        fs::remove(client);
    }
}

} // namespace
