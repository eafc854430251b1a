// How talmoor-stamp meets locks on its files: other programs' locks of the file's bytes hold
// nothing up, a writer of this tool holds up show and set, and show never reports a stamp that a
// set is halfway through.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "OtherProgramsLock.h"
#include "PeFixture.h"
#include "RawFile.h"
#include "Strace.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <thread>

namespace fs = std::filesystem;

namespace {

using LockTest = FolderFixture;
// The cases in which strace slows a set down.
using SlowedWriterTest = StraceFixture;

const std::string OldLine = "Ver: 1.00.0 (release), version 1000, check -2000, consistent";
const std::string NewLine = "Ver: 12.34.5 (release), version 12345, check -24690, consistent";

// A read or write lock over the file's bytes, as a file server or an editor takes it: set, its
// dry run and show all go on as if it were not there.
TEST_F(LockTest, OtherProgramsLocksOfTheFileHoldNothingUp) {
    for (const TOtherLockKind& c : EveryOtherLockKind()) {
        SCOPED_TRACE(c.Name);
        MakeStampedFile(Client, {1000, -2000});
        const TBytes expected = WithStampBytes(ReadAllBytes(Client), {12345, -24690});
        const std::string file = Client.string();
        {
            const TOtherProgramsLock other(Client, c);
            ASSERT_TRUE(other.Held());
            const TChildRun dryRun = RunTool({"set", "--dry-run", "12.34.5", file});
            EXPECT_EQ(dryRun.ExitStatus, 0) << dryRun.Err;
            const TChildRun set = RunTool({"set", "12.34.5", file});
            EXPECT_EQ(set.ExitStatus, 0) << set.Err;
            EXPECT_EQ(set.Out, file + ": was " + OldLine +
                                   "; wrote Ver: 12.34.5 (release), version 12345, check -24690\n");
            const TChildRun show = RunTool({"show", file});
            EXPECT_EQ(show.ExitStatus, 0) << show.Err;
            EXPECT_EQ(show.Out, file + ": " + NewLine + "\n");
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

// A writer of this tool (set elsewhere, or Save in the window) that keeps the file for longer
// than the wait: set, its dry run, and show of a stamp that does not add up (as one between the
// writer's two fields) all give up with the same message, touching nothing; show of a stamp that
// adds up reads it at once.
TEST_F(LockTest, WriterOfThisToolHoldsUpSetAndAHalfWrittenShowUntilTheyGiveUp) {
    const fs::path half = Dir / "half.exe";
    MakeStampedFile(Client, {1000, -2000});
    MakeStampedFile(half, {12345, -2000});
    const TBytes before = ReadAllBytes(Client);
    const std::string file = Client.string();
    const auto locked = [](const fs::path& path) {
        return "talmoor-stamp: " + path.string() +
               ": Could not open game.exe file. (Another writer of this tool holds the file)\n";
    };
    TRawFile writer;
    TRawFile halfWriter;
    ASSERT_FALSE(writer.Open(Client, TRawFile::fmReadWrite));
    ASSERT_FALSE(writer.TryLock());
    ASSERT_FALSE(halfWriter.Open(half, TRawFile::fmReadWrite));
    ASSERT_FALSE(halfWriter.TryLock());
    const std::pair<std::vector<std::string>, std::string> waiting[] = {
        {{"show", half.string()}, locked(half)},
        {{"set", "12.34.5", file}, locked(Client)},
        {{"set", "--dry-run", "12.34.5", file}, locked(Client)}};
    std::vector<std::future<TChildRun>> runs;
    for (const auto& [arguments, err] : waiting) {
        runs.push_back(std::async(std::launch::async, [&] { return RunTool(arguments); }));
    }
    const TChildRun show = RunTool({"show", file});
    EXPECT_EQ(show.ExitStatus, 0) << show.Err;
    EXPECT_EQ(show.Out, file + ": " + OldLine + "\n");
    for (size_t index = 0; index < runs.size(); ++index) {
        SCOPED_TRACE(testing::PrintToString(waiting[index].first));
        const TChildRun run = runs[index].get();
        EXPECT_EQ(run.ExitStatus, 3);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, waiting[index].second);
    }
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
}

// What show reports of a file as its two fields stand: "old", "new", or the mix it holds between
// the two writes of a set.
std::string StampState(const fs::path& client) {
    const TVersionStamp stamp = StampBytesIn(client);
    if (stamp == TVersionStamp{1000, -2000}) {
        return "old";
    }
    return stamp == TVersionStamp{12345, -24690} ? "new" : "mixed";
}

// A set slowed down right after its first field, by strace: a show started while the file holds
// the new version beside the old check waits for the set and reports the new stamp whole, and
// a release gate passes.
TEST_F(SlowedWriterTest, ShowBesideASlowedSetSeesTheOldStampOrTheNewNeverAMix) {
    MakeStampedFile(Client, {1000, -2000});
    const std::string file = Client.string();
    const TChildRun before = RunTool({"show", "--expect", "1.00.0", file});
    EXPECT_EQ(before.Out, file + ": " + OldLine + "; holds the expected Ver: 1.00.0\n");
    auto set = std::async(std::launch::async, [&] {
        return RunUnderStrace(Dir / "trace.log",
                              {"-e", "inject=pwrite64:delay_exit=1500000:when=1"},
                              {ToolProgram().string(), "set", "12.34.5", file});
    });
    while (StampState(Client) != "mixed" &&
           set.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    }
    ASSERT_EQ(StampState(Client), "mixed") << "the set was to be caught between its fields";
    const TChildRun show = RunTool({"show", file});
    const TChildRun gate = RunTool({"show", "--expect", "12.34.5", file});
    const TChildRun setRun = set.get();
    EXPECT_EQ(setRun.ExitStatus, 0) << setRun.Err;
    EXPECT_EQ(show.ExitStatus, 0) << show.Err;
    EXPECT_EQ(show.Out, file + ": " + NewLine + "\n");
    EXPECT_EQ(gate.ExitStatus, 0) << gate.Err;
    EXPECT_EQ(gate.Out, file + ": " + NewLine + "; holds the expected Ver: 12.34.5\n");
}

// A set --pe-checksum slowed down after its stamp, before its CheckSum: a show started while the
// file holds the new stamp beside the old CheckSum, which is stale, waits for the set and reports
// the CheckSum it wrote.
TEST_F(SlowedWriterTest, ShowBesideASlowedChecksumWriteSeesItWhole) {
    MakePeFile(Client, PeFixtureOf(pfPe32, cfValid));
    const std::string file = Client.string();
    const TVersionStamp next{12346, -24692};
    auto set = std::async(std::launch::async, [&] {
        return RunUnderStrace(Dir / "trace.log",
                              {"-e", "inject=pwrite64:delay_exit=1500000:when=2"},
                              {ToolProgram().string(), "set", "--pe-checksum", "12.34.6", file});
    });
    while (StampBytesIn(Client) != next &&
           set.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    }
    ASSERT_EQ(set.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the set was to be caught between its stamp and its CheckSum";
    const TChildRun show = RunTool({"show", "--json", file});
    const TChildRun setRun = set.get();
    EXPECT_EQ(setRun.ExitStatus, 0) << setRun.Err;
    EXPECT_EQ(show.ExitStatus, 0) << show.Err;
    const auto object = nlohmann::json::parse(show.Out);
    EXPECT_EQ(object["version"], next.Version);
    EXPECT_EQ(object["pe"]["checksum"], "valid");
}

} // namespace
