// Another program that ignores the writer lock changes the file's length after the last check
// and before a write (the raw layer's fault seam runs it there): the write is reported as not
// what it seems, by the core and by talmoor-stamp, never as done.

#include "StampCommands.h"
#include "StampFileFixture.h"
#include "StampMessages.h"
#include "TestSeams.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const TVersionStamp OldStamp{1000, -2000};
const TVersionStamp NewStamp{12345, -24690};
constexpr int64_t ClientSize = 4 * 1024 * 1024;
// Between the two fields: the check field stays, the version field goes.
constexpr int64_t CutLength = 2 * 1024 * 1024;

struct TLengthChangeCase {
    const char* Name;
    size_t WriteNumber; // the change comes before this write: 0 the version's, 1 the check's
    int64_t NewLength;  // what the other program leaves
    int64_t Length;     // the file's length after the stamp's writes
};

// Plans for the next writes that another program sets the file's length before write `number`.
void PlanLengthChange(const fs::path& file, size_t number, int64_t length) {
    std::vector<TWriteFault> faults(number + 1);
    faults[number].Before = [file, length] {
        fs::resize_file(file, static_cast<uintmax_t>(length));
    };
    PlanWriteFaults(std::move(faults));
}

const TLengthChangeCase LengthChanges[] = {
    // The version's write lengthens the cut file again, to the field's end.
    {"cut short before the version's write", 0, CutLength, FileEndingWithVersion},
    // The version just written goes with the cut.
    {"cut short before the check's write", 1, CutLength, CutLength},
    {"lengthened before the version's write", 0, ClientSize + 1, ClientSize + 1},
};

using StampLengthChangeTest = StampFileFixture;

TEST_F(StampLengthChangeTest, WriteTellsOfALengthChangedMeanwhile) {
    const fs::path file = Dir / "game.exe";
    for (const auto& c : LengthChanges) {
        SCOPED_TRACE(c.Name);
        MakeStampedFile(file, OldStamp, ClientSize);
        PlanLengthChange(file, c.WriteNumber, c.NewLength);
        const TStampOutcome outcome = WriteStamp(file, NewStamp);
        PlanWriteFaults({});
        EXPECT_EQ(outcome.Result, saLengthChanged);
        EXPECT_FALSE(outcome.Reason);
        const TStampMessage message = StampMessageFor(*FailureOccasionOf(outcome));
        EXPECT_STREQ(message.Text, "Another program changed the file's length while the stamp was "
                                   "written. The file may be damaged and its stamp lost.");
        EXPECT_STREQ(message.Caption, "Failed");
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), c.Length);
    }
}

// talmoor-stamp's set fails the file with exit status 3 and the core's message.
TEST_F(StampLengthChangeTest, SetOfTheCommandLineFailsTheFile) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, OldStamp, ClientSize);
    PlanLengthChange(file, 0, CutLength);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string path = file.string();
    const char* const arguments[] = {"set", "12.34.5", path.c_str()};
    const int status = RunStampTool(arguments);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    PlanWriteFaults({});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "talmoor-stamp: " + file.string() +
                       ": Another program changed the file's length while the stamp was written. "
                       "The file may be damaged and its stamp lost.\n");
}

// A length that stays as it was is no change: the stamp is written.
TEST_F(StampLengthChangeTest, LengthSetToWhatItWasIsNoChange) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, OldStamp, ClientSize);
    const TBytes expected = WithStampBytes(ReadAllBytes(file), NewStamp);
    PlanLengthChange(file, 0, ClientSize);
    const TStampOutcome outcome = WriteStamp(file, NewStamp);
    PlanWriteFaults({});
    EXPECT_EQ(outcome.Result, saOk);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

} // namespace
