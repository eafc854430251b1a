// The PE facts of a stamped file, and a stamp written with the CheckSum worked out anew.

#include "ImageStamp.h"

#include "PeFixture.h"
#include "PlannedFaults.h"
#include "StampFileFixture.h"
#ifndef _WIN32
#include "ChildProcess.h"
#endif

#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using ImageStampTest = StampFileFixture;

// The second number is minus twice the first, 12346 * -2 = -24692, so the pair matches in the same
// way as the 1000 and -2000 used for other stamps.
const TVersionStamp NewStamp{12346, -24692};

// Returns an optional so that a case can be compared as a whole with what the reader fills in. The
// two flags for a stamp lying inside the headers or the certificate table default to false, as the
// cases about them are few.
std::optional<TPeFacts> Facts(bool isSigned, TPeChecksumState checksum, bool inHeaders = false,
                              bool inCertificate = false) {
    return TPeFacts{isSigned, checksum, inHeaders, inCertificate};
}

// One PE layout and the facts that reading it must give. An empty Expected means that the file is
// no image, while its stamp must still read as usual.
struct TFactsCase {
    std::string Name;
    TPeFixture File;
    std::optional<TPeFacts> Expected;
};

// Every client of the tests holds the stamp 12.34.5; what tells them apart is the PE around it.
std::vector<TFactsCase> FactsCases() {
    const std::optional<TPeFacts> notAnImage;
    return {
        {"PE32, no checksum", PeFixtureOf(pfPe32, cfZero), Facts(false, pcNone)},
        {"PE32, valid checksum", PeFixtureOf(pfPe32, cfValid), Facts(false, pcValid)},
        {"PE32, stale checksum", PeFixtureOf(pfPe32, cfStale), Facts(false, pcStale)},
        {"PE32+, no checksum", PeFixtureOf(pfPe32Plus, cfZero), Facts(false, pcNone)},
        {"PE32+, valid checksum", PeFixtureOf(pfPe32Plus, cfValid), Facts(false, pcValid)},
        {"PE32+, stale checksum", PeFixtureOf(pfPe32Plus, cfStale), Facts(false, pcStale)},
        {"PE32, signed", SignedPeFixture(pfPe32, cfValid), Facts(true, pcValid)},
        {"PE32+, signed", SignedPeFixture(pfPe32Plus, cfZero), Facts(true, pcNone)},
        {"PE32+, signed, stale checksum", SignedPeFixture(pfPe32Plus, cfStale),
         Facts(true, pcStale)},
        // the sum's words are counted from the file's start, whatever the field's alignment
        {"CheckSum field at an odd offset",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.HeaderOffset = 0x81; }),
         Facts(false, pcValid)},
        {"CheckSum field at an odd offset, e_lfanew 131",
         With(PeFixtureOf(pfPe32Plus, cfValid), [](TPeFixture& f) { f.HeaderOffset = 0x83; }),
         Facts(false, pcValid)},
        {"CheckSum field at an odd offset, stale",
         With(PeFixtureOf(pfPe32, cfStale), [](TPeFixture& f) { f.HeaderOffset = 0x83; }),
         Facts(false, pcStale)},
        {"CheckSum field across a read block's end",
         With(PeFixtureOf(pfPe32Plus, cfValid),
              [](TPeFixture& f) { f.HeaderOffset = (1 << 20) - 24 - 64 - 2; }),
         Facts(false, pcValid)},
        {"odd length, valid checksum",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.Size += 1; }),
         Facts(false, pcValid)},
        {"words folding to 0xFFFF",
         With(PeFixtureOf(pfPe32Plus, cfValid), [](TPeFixture& f) { f.SumOfAllOnes = true; }),
         Facts(false, pcValid)},
        {"words folding to 0xFFFF, odd CheckSum offset",
         With(PeFixtureOf(pfPe32, cfValid),
              [](TPeFixture& f) {
                  f.SumOfAllOnes = true;
                  f.HeaderOffset = 0x81;
              }),
         Facts(false, pcValid)},
        {"odd length, stale checksum",
         With(PeFixtureOf(pfPe32, cfStale), [](TPeFixture& f) { f.Size += 1; }),
         Facts(false, pcStale)},
        // the security entry lies past the directories the header lists, or past its end
        {"four data directories",
         With(SignedPeFixture(),
              [](TPeFixture& f) {
                  f.DirectoryCount = 4;
                  f.OptionalHeaderSize = 96 + 16 * 8;
              }),
         Facts(false, pcValid)},
        {"optional header too short for the security entry",
         With(SignedPeFixture(pfPe32Plus),
              [](TPeFixture& f) { f.OptionalHeaderSize = 112 + 4 * 8 + 4; }),
         Facts(false, pcValid)},
        {"stamp inside the headers",
         With(PeFixtureOf(pfPe32, cfZero), [](TPeFixture& f) { f.SizeOfHeaders = 0x300000; }),
         Facts(false, pcNone, true)},
        {"stamp inside the section table",
         With(PeFixtureOf(pfPe32, cfZero),
              [](TPeFixture& f) { f.HeaderOffset = CheckFieldOffset - 24 - 224 - 2; }),
         Facts(false, pcNone, true)},
        {"stamp inside the certificate table",
         With(SignedPeFixture(pfPe32, cfZero),
              [](TPeFixture& f) {
                  f.CertificateOffset = VersionFieldOffset + 3;
                  f.CertificateSize = 16;
              }),
         Facts(true, pcNone, false, true)},
        {"certificate table just past the version field",
         With(SignedPeFixture(pfPe32, cfZero),
              [](TPeFixture& f) { f.CertificateOffset = VersionFieldOffset + 4; }),
         Facts(true, pcNone)},
        {"no MZ header",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.MzHeader = false; }), notAnImage},
        {"no PE signature",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.Signature = false; }),
         notAnImage},
        {"e_lfanew past the file's end",
         With(PeFixtureOf(pfPe32, cfZero), [](TPeFixture& f) { f.HeaderOffset = 0xFFFFFF00; }),
         notAnImage},
        {"optional header past the file's end",
         With(PeFixtureOf(pfPe32, cfZero),
              [](TPeFixture& f) { f.HeaderOffset = static_cast<uint32_t>(f.Size) - 24 - 223; }),
         notAnImage},
        {"optional header without its fixed part",
         With(PeFixtureOf(pfPe32Plus, cfZero), [](TPeFixture& f) { f.OptionalHeaderSize = 111; }),
         notAnImage},
    };
}

// Each layout is written to disk and read once; the stamp, the facts and the untouched bytes are
// then checked. The stamp must be found in files that are no image too, so a PE header that cannot
// be parsed must not turn into a failed read.
TEST_F(ImageStampTest, ReadingTheStampTellsThePeFacts) {
    for (const TFactsCase& c : FactsCases()) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        MakePeFile(file, c.File);
        const TBytes before = ReadAllBytes(file);
        TVersionStamp stamp;
        // No case expects these values, pcUnreadable least of all. A reader that left the argument
        // as it was would fail every case, those expecting no facts included.
        std::optional<TPeFacts> facts = Facts(true, pcUnreadable, true, true);
        const TStampOutcome outcome = ReadStampAndImage(file, stamp, facts);
        EXPECT_EQ(outcome.Result, saOk);
        EXPECT_EQ(stamp, c.File.Stamp);
        EXPECT_EQ(facts, c.Expected);
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

// Valid headers are not enough: without a stamp the facts must be emptied as well. They start out
// filled, so leaving them untouched would show.
TEST_F(ImageStampTest, FileWithoutAStampHasNoFacts) {
    const fs::path file = Dir / "short.exe";
    TPeFixture fixture = PeFixtureOf(pfPe32, cfValid);
    // One byte less cuts the version field short, while the PE headers stay whole.
    fixture.Size = FileEndingWithVersion - 1;
    MakePeFile(file, fixture);
    TVersionStamp stamp;
    std::optional<TPeFacts> facts = Facts(false, pcNone);
    EXPECT_EQ(ReadStampAndImage(file, stamp, facts).Result, saVersionNotFound);
    EXPECT_EQ(facts, std::nullopt);
}

// A file, whether its checksum is to be updated, and the checksum state that must follow. The
// write test and the plan test run the same cases, so a plan is held to the results of a real
// write.
struct TReplaceCase {
    std::string Name;
    TPeFixture File;
    // When false the CheckSum field keeps its old value: a valid sum turns stale because the
    // stamp's bytes have changed, and a zero field still counts as no checksum.
    bool UpdateChecksum;
    TPeChecksumState After;
};

std::vector<TReplaceCase> ReplaceCases() {
    return {
        {"valid checksum, kept", PeFixtureOf(pfPe32, cfValid), false, pcStale},
        {"valid checksum, updated", PeFixtureOf(pfPe32, cfValid), true, pcValid},
        {"stale checksum, updated", PeFixtureOf(pfPe32Plus, cfStale), true, pcValid},
        {"no checksum, kept", PeFixtureOf(pfPe32Plus, cfZero), false, pcNone},
        {"no checksum, set", PeFixtureOf(pfPe32, cfZero), true, pcValid},
        {"signed, updated", SignedPeFixture(pfPe32Plus), true, pcValid},
        {"odd CheckSum offset, updated",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.HeaderOffset = 0x81; }), true,
         pcValid},
        {"CheckSum offset 131 (e_lfanew), updated",
         With(PeFixtureOf(pfPe32Plus, cfZero), [](TPeFixture& f) { f.HeaderOffset = 0x83; }), true,
         pcValid},
        {"words folding to 0xFFFF, updated",
         With(PeFixtureOf(pfPe32, cfStale), [](TPeFixture& f) { f.SumOfAllOnes = true; }), true,
         pcValid},
        {"odd length, updated",
         With(PeFixtureOf(pfPe32, cfStale), [](TPeFixture& f) { f.Size += 3; }), true, pcValid},
        {"CheckSum across a read block's end, updated",
         With(PeFixtureOf(pfPe32Plus, cfValid),
              [](TPeFixture& f) { f.HeaderOffset = (1 << 20) - 24 - 64 - 1; }),
         true, pcValid},
    };
}

// Makes a rule that ignores the stamp found. The new stamp is captured by value, as the rule may
// be called after the reference has gone.
TStampRule Always(const TVersionStamp& next) {
    return [next](const TVersionStamp&) { return next; };
}

// The expected bytes are built by the fixture's own helpers and compared with the whole file, so a
// stray change anywhere fails the test, not just one in the fields written.
TEST_F(ImageStampTest, WriteChangesTheStampAndWhereAskedTheChecksumOnly) {
    for (const TReplaceCase& c : ReplaceCases()) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        MakePeFile(file, c.File);
        uint32_t checksum = 0;
        // Has to run before the replacement, since it starts from the file's old bytes. It also
        // fills in checksum, the value that the write is expected to report.
        const TBytes expected =
            BytesAfterWrite(ReadAllBytes(file), c.File, NewStamp, c.UpdateChecksum, checksum);
        const TImageReplacement done = ReplaceImageStamp(file, Always(NewStamp), c.UpdateChecksum);
        EXPECT_EQ(done.Stamp.Outcome().Result, saOk);
        EXPECT_EQ(done.Stamp.Found, c.File.Stamp);
        EXPECT_EQ(done.Next, NewStamp);
        // Asserted rather than expected, because the lines below dereference After.
        ASSERT_TRUE(done.Image.Before && done.Image.After);
        EXPECT_EQ(done.Image.After->Checksum, c.After);
        // The write leaves the certificate entry alone, so a signed file is still told as signed
        // afterwards.
        EXPECT_EQ(done.Image.After->Signed, c.File.CertificateSize != 0);
        // A checksum outcome is present exactly when one was asked for, so callers must test for
        // it before reading its fields.
        EXPECT_EQ(done.Image.Checksum.has_value(), c.UpdateChecksum);
        if (c.UpdateChecksum) {
            EXPECT_EQ(done.Image.Checksum->Result, pwWritten);
            EXPECT_EQ(done.Image.Checksum->Offset, CheckSumOffsetOf(c.File));
            EXPECT_EQ(done.Image.Checksum->Value, checksum);
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
        TVersionStamp stamp;
        // Read afresh from the disk, to hold the reported facts against the file and not against
        // what the writer worked out in memory.
        std::optional<TPeFacts> reread;
        ASSERT_EQ(ReadStampAndImage(file, stamp, reread).Result, saOk);
        EXPECT_EQ(reread, done.Image.After) << "the facts told are the file's own";
    }
}

// A plan must give the same checksum and the same facts as the write would, though the new bytes
// never reach the file.
TEST_F(ImageStampTest, PlanWorksOutTheSameAndWritesNothing) {
    for (const TReplaceCase& c : ReplaceCases()) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        MakePeFile(file, c.File);
        const TBytes before = ReadAllBytes(file);
        uint32_t checksum = 0;
        // Only checksum is wanted here; the returned bytes are dropped, as the file must not come
        // to hold them.
        BytesAfterWrite(before, c.File, NewStamp, c.UpdateChecksum, checksum);
        const TImageReplacement plan = PlanImageStamp(file, Always(NewStamp), c.UpdateChecksum);
        EXPECT_EQ(plan.Stamp.Outcome().Result, saOk);
        EXPECT_EQ(plan.Stamp.Found, c.File.Stamp);
        EXPECT_FALSE(plan.Stamp.Refused);
        ASSERT_TRUE(plan.Image.After);
        EXPECT_EQ(plan.Image.After->Checksum, c.After);
        if (c.UpdateChecksum) {
            ASSERT_TRUE(plan.Image.Checksum);
            // pwPlanned takes the place of pwWritten, so a caller can tell a worked-out value from
            // a stored one.
            EXPECT_EQ(plan.Image.Checksum->Result, pwPlanned);
            EXPECT_EQ(plan.Image.Checksum->Value, checksum);
        }
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

// Without PE headers there is no CheckSum field, so asking for an update is no error: the stamp is
// written and all the image results stay empty.
TEST_F(ImageStampTest, FileThatIsNoImageGetsItsStampAlone) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {1000, -2000});
    const TBytes expected = WithStampBytes(ReadAllBytes(file), NewStamp);
    const TImageReplacement done = ReplaceImageStamp(file, Always(NewStamp), true);
    EXPECT_EQ(done.Stamp.Outcome().Result, saOk);
    EXPECT_EQ(done.Image.Before, std::nullopt);
    EXPECT_EQ(done.Image.After, std::nullopt);
    EXPECT_EQ(done.Image.Checksum, std::nullopt);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

// A CheckSum field that the stamp writes over cannot be given a value without spoiling the
// stamp: the stamp is written, the checksum is not.
TEST_F(ImageStampTest, CheckSumFieldUnderTheStampIsNotWritten) {
    const fs::path file = Dir / "game.exe";
    TPeFixture fixture = PeFixtureOf(pfPe32, cfZero);
    // Puts CheckSum at CheckFieldOffset - 2. Its four bytes then cover the two before the stamp's
    // check field and the first two of that field.
    fixture.HeaderOffset = static_cast<uint32_t>(CheckFieldOffset - 24 - 64 - 2);
    MakePeFile(file, fixture);
    const TBytes expected = WithStampBytes(ReadAllBytes(file), NewStamp);
    const TImageReplacement done = ReplaceImageStamp(file, Always(NewStamp), true);
    EXPECT_EQ(done.Stamp.Outcome().Result, saOk);
    ASSERT_TRUE(done.Image.Checksum);
    // The outcome is present but tells of the overlap, unlike a file that is no image, where it is
    // empty. The stamp itself still counts as written.
    EXPECT_EQ(done.Image.Checksum->Result, pwOverlapsStamp);
    EXPECT_TRUE(done.Image.After->StampInHeaders);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

struct TChecksumFaultCase {
    const char* Name;
    std::vector<TWriteFault> Writes; // the CheckSum's write, then its put-back
    TPeChecksumResult Result;
    const char* Field; // the CheckSum field's bytes afterwards: 'O' old, 'N' new
    TPeChecksumState After;
};

// The stamp is whole before the CheckSum is written. A CheckSum write that fails has the old
// value put back, however many bytes it stored, and what the field then holds is what is told.
TEST_F(ImageStampTest, FailedChecksumWriteTellsWhatTheFieldHolds) {
    const TChecksumFaultCase cases[] = {
        {"none stored", {Stores(0)}, pwWriteFailed, "OOOO", pcStale},
        {"2 stored, put back", {Stores(2), Passes()}, pwWriteFailed, "OOOO", pcStale},
        {"all stored, put back", {Stores(4), Passes()}, pwWriteFailed, "OOOO", pcStale},
        {"1 stored, none back", {Stores(1), Stores(0)}, pwHalfWritten, "NOOO", pcStale},
        {"3 stored, 1 back", {Stores(3), Stores(1)}, pwHalfWritten, "ONNO", pcStale},
        {"all stored, none back", {Stores(4), Stores(0)}, pwWritten, "NNNN", pcValid},
    };
    const fs::path file = Dir / "game.exe";
    const TPeFixture fixture = PeFixtureOf(pfPe32, cfValid);
    const int64_t field = CheckSumOffsetOf(fixture);
    for (const TChecksumFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakePeFile(file, fixture);
        const TBytes before = ReadAllBytes(file);
        const TBytes stamped = WithStampBytes(before, NewStamp);
        const uint32_t old = TestPeChecksum(before, field);
        const uint32_t checksum = TestPeChecksum(stamped, field);
        // The two differ in their low bytes, where the cases split them.
        ASSERT_NE(old & 0xFF, checksum & 0xFF);
        ASSERT_NE(old & 0xFF00, checksum & 0xFF00);
        const TBytes expected = WithFieldBytes(
            stamped, field,
            FieldAfter(static_cast<int32_t>(old), static_cast<int32_t>(checksum), c.Field));
        std::vector<TWriteFault> writes{Passes(), Passes()}; // the stamp's two fields
        writes.insert(writes.end(), c.Writes.begin(), c.Writes.end());
        const TPlannedFaults faults(writes);
        const TImageReplacement done = ReplaceImageStamp(file, Always(NewStamp), true);
        EXPECT_EQ(done.Stamp.Outcome().Result, saOk);
        ASSERT_TRUE(done.Image.Checksum && done.Image.After);
        EXPECT_EQ(done.Image.Checksum->Result, c.Result);
        EXPECT_EQ(done.Image.Checksum->Reason,
                  c.Result == pwWritten ? std::error_code() : StorageFault);
        EXPECT_EQ(done.Image.After->Checksum, c.After);
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
    }
}

#ifndef _WIN32
// A signal that comes while the CheckSum is written waits until the CheckSum is whole, as it waits
// for the stamp: the process ends only once the file holds both.
TEST_F(ImageStampTest, SignalDuringTheChecksumWriteWaitsUntilItIsWritten) {
    const fs::path file = Dir / "game.exe";
    MakePeFile(file, PeFixtureOf(pfPe32, cfValid));
    const int status = StatusOfChildRunning([&] {
        // The stamp's two fields go through; just before the CheckSum's write, the signal.
        TWriteFault signal;
        signal.Before = [] { raise(SIGTERM); };
        const TPlannedFaults faults({Passes(), Passes(), signal});
        ReplaceImageStamp(file, Always(NewStamp), true);
        return 0;
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    TVersionStamp stamp;
    std::optional<TPeFacts> facts;
    ASSERT_EQ(ReadStampAndImage(file, stamp, facts).Result, saOk);
    EXPECT_EQ(stamp, NewStamp);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->Checksum, pcValid) << "the CheckSum is the stamped file's own";
}
#endif

// The facts after the write are those of the file with its new bytes, even where the stamp makes
// the file an image: a version of 17744 is "PE\0\0".
TEST_F(ImageStampTest, FactsAfterTheWriteAreTheStampedFiles) {
    const fs::path file = Dir / "game.exe";
    TPeFixture fixture = PeFixtureOf(pfPe32, cfZero);
    // The signature's four bytes now fall on the version field, so the stamp decides whether the
    // file is an image.
    fixture.HeaderOffset = static_cast<uint32_t>(VersionFieldOffset);
    fixture.Signature = false;
    MakePeFile(file, fixture);
    // 0x4550 is stored low byte first as 50 45 00 00, the four bytes of the signature.
    const TVersionStamp signature{0x4550, CheckValueOf(0x4550)};
    const TBytes expected = WithStampBytes(ReadAllBytes(file), signature);
    // Summed over the bytes with the new stamp in place, as a sum over the old ones would be stale
    // once the stamp is written.
    uint32_t checksum = TestPeChecksum(expected, CheckSumOffsetOf(fixture));
    const TImageReplacement done = ReplaceImageStamp(file, Always(signature), true);
    EXPECT_EQ(done.Image.Before, std::nullopt);
    // The headers start at the version field, so the stamp is inside them, and the checksum just
    // written makes the state valid.
    EXPECT_EQ(done.Image.After, Facts(false, pcValid, true));
    ASSERT_TRUE(done.Image.Checksum);
    EXPECT_EQ(done.Image.Checksum->Value, checksum);
    EXPECT_EQ(FirstDifferingByte(WithFieldBytes(expected, CheckSumOffsetOf(fixture),
                                                LittleEndianBytes(static_cast<int32_t>(checksum))),
                                 ReadAllBytes(file)),
              "");
}

// A rule may decline by returning an empty optional. Writing and planning must then agree: nothing
// is changed and no state after the write is told.
TEST_F(ImageStampTest, RuleThatGivesNothingLeavesTheFileAlone) {
    const fs::path file = Dir / "game.exe";
    MakePeFile(file, PeFixtureOf(pfPe32, cfValid));
    const TBytes before = ReadAllBytes(file);
    const TStampRule none = [](const TVersionStamp&) { return std::optional<TVersionStamp>(); };
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "plan" : "write");
        const TImageReplacement result =
            dryRun ? PlanImageStamp(file, none, true) : ReplaceImageStamp(file, none, true);
        EXPECT_EQ(result.Stamp.Outcome().Result, saOk);
        // Refused is what marks the declined write; the outcome remains saOk because the read
        // succeeded. Code that looks at the outcome alone would take the file as stamped.
        EXPECT_TRUE(result.Stamp.Refused);
        EXPECT_EQ(result.Next, std::nullopt);
        EXPECT_EQ(result.Image.Before, Facts(false, pcValid)) << "the file as it stays";
        EXPECT_EQ(result.Image.After, std::nullopt);
        EXPECT_EQ(result.Image.Checksum, std::nullopt);
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

} // namespace
