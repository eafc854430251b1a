#include "RawFile.h"
#include "StampFileFixture.h"
#include "StampMessages.h"

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

namespace {

using StampFileTest = StampFileFixture;

TEST_F(StampFileTest, ReadsTheLittleEndianFieldsAtTheirOffsets) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {12345, -24690});
    TVersionStamp stamp;
    const TStampOutcome outcome = ReadStamp(file, stamp);
    EXPECT_EQ(outcome.Result, saOk);
    EXPECT_FALSE(outcome.Reason);
    EXPECT_EQ(stamp, (TVersionStamp{12345, -24690}));
}

TEST_F(StampFileTest, WritesExactlyTheEightStampBytes) {
    const fs::path file = Dir / "game.exe";
    MakePatternFile(file, 4 * 1024 * 1024);
    const TBytes expected = WithFieldBytes(
        WithFieldBytes(ReadAllBytes(file), VersionFieldOffset, {0x39, 0x30, 0x00, 0x00}),
        CheckFieldOffset, {0x8E, 0x9F, 0xFF, 0xFF});

    EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk);
    EXPECT_EQ(ReadAllBytes(file), expected);
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp, (TVersionStamp{12345, -24690}));
}

TEST_F(StampFileTest, LineEndAndEndOfFileBytesAreOrdinaryBytes) {
    const fs::path file = Dir / "game.exe";
    MakePatternFile(file, FileEndingWithVersion);
    const TBytes expected = WithFieldBytes(
        WithFieldBytes(ReadAllBytes(file), VersionFieldOffset, {0x0A, 0x00, 0x00, 0x00}),
        CheckFieldOffset, {0xEC, 0xFF, 0xFF, 0xFF});

    EXPECT_EQ(WriteStamp(file, {10, -20}).Result, saOk);
    EXPECT_EQ(ReadAllBytes(file), expected);

    WriteBytesAt(file, VersionFieldOffset, {0x0D, 0x0A, 0x1A, 0x00});
    TVersionStamp stamp;
    EXPECT_EQ(ReadStamp(file, stamp).Result, saOk);
    EXPECT_EQ(stamp.Version, 0x001A0A0D);
}

struct TSizeCase {
    int64_t Size;
    TStampAccessResult Expected;
};

TEST_F(StampFileTest, FileSizesAroundTheVersionField) {
    const TSizeCase cases[] = {
        {0, saVersionNotFound},
        {CheckFieldOffset + 3, saVersionNotFound},
        {VersionFieldOffset, saVersionNotFound},
        {FileEndingWithVersion - 1, saVersionNotFound},
        {FileEndingWithVersion, saOk},
        {FileEndingWithVersion + 1, saOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const fs::path file = Dir / ("size-" + std::to_string(c.Size));
        MakePatternFile(file, c.Size);
        const TBytes before = ReadAllBytes(file);
        TVersionStamp stamp{7, 7};
        EXPECT_EQ(ReadStamp(file, stamp).Result, c.Expected);
        if (c.Expected != saOk) {
            EXPECT_EQ(stamp, (TVersionStamp{7, 7})) << "a failed read leaves the stamp alone";
        }
        EXPECT_EQ(WriteStamp(file, {1000, -2000}).Result, c.Expected);
        if (c.Expected != saOk) {
            EXPECT_EQ(ReadAllBytes(file), before) << "a failed write changes nothing";
        }
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), c.Size);
    }
}

TEST_F(StampFileTest, PathsThatNameNoFileFailToOpen) {
    const fs::path real = Dir / "game.exe";
    MakeStampedFile(real, {1000, -2000});
    fs::create_directory(Dir / "folder");

    for (const fs::path& path :
         {fs::path(), Dir / "missing.exe", Dir / "folder", fs::path("\"" + real.string() + "\"")}) {
        ExpectOpenFails(path);
    }
    EXPECT_FALSE(fs::exists(Dir / "missing.exe")) << "writing creates no file";
}

TEST(StampMessages, TextsAndCaptionsOfEveryOccasion) {
    const std::tuple<TStampOccasion, const char*, const char*> cases[] = {
        {soOpenFailed, "Could not open game.exe file.", "Failed"},
        {soVersionNotFound, "Could not locate Version in file.", "Failed"},
        {soCheckNotFound, "Could not locate Checksum in file.", "Failed"},
        {soWriteDone, "File Version update success.", "Complete"},
        {soReadMatches, "File version looks okay.", "File OK"},
        {soReadMismatch, "File Version does not seem/ncompatible with this tool.", "File OK"},
        {soWriteFailed, "Could not write Version to file.", "Failed"},
        {soCheckWriteFailed,
         "Could not write Checksum to file. The old Version was put back, so the file is "
         "unchanged.",
         "Failed"},
        {soStampHalfWritten,
         "Could not write the new stamp, nor put the old one back. The file may now hold parts "
         "of both, and its stamp be inconsistent.",
         "Failed"},
        {soFlushFailed,
         "The new stamp was written but could not be saved to disk. The file may be "
         "inconsistent.",
         "Failed"},
        {soLengthChanged,
         "Another program changed the file's length while the stamp was written. The file may be "
         "damaged and its stamp lost.",
         "Failed"},
    };
    for (const auto& [occasion, text, caption] : cases) {
        EXPECT_STREQ(StampMessageFor(occasion).Text, text);
        EXPECT_STREQ(StampMessageFor(occasion).Caption, caption);
    }
}

TEST(StampMessages, EachFailureMapsToTheOccasionOfTheSameName) {
    const std::pair<TStampAccessResult, TStampOccasion> cases[] = {
        {saOpenFailed, soOpenFailed},
        {saVersionNotFound, soVersionNotFound},
        {saCheckNotFound, soCheckNotFound},
        {saWriteFailed, soWriteFailed},
        {saCheckWriteFailed, soCheckWriteFailed},
        {saStampHalfWritten, soStampHalfWritten},
        {saFlushFailed, soFlushFailed},
        {saLengthChanged, soLengthChanged},
    };
    for (const auto& [result, occasion] : cases) {
        EXPECT_EQ(FailureOccasionOf(TStampOutcome{result, {}}), occasion) << result;
    }
}

// A success has no failure occasion to give, whatever its reason holds.
TEST(StampMessages, OnlyAFailedOutcomeHasAFailureOccasion) {
    const std::error_code reason = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(FailureOccasionOf(TStampOutcome{}), std::nullopt);
    EXPECT_EQ(FailureOccasionOf(TStampOutcome{saOk, reason}), std::nullopt);
    EXPECT_EQ(FailureOccasionOf(TStampOutcome{saStampHalfWritten, reason}), soStampHalfWritten);
    EXPECT_EQ(FailureOccasionOf(TStampOutcome{saOpenFailed, {}}), soOpenFailed);
}

// Each result is told apart: a failure by a message of its own, every result by its own name.
TEST(StampMessages, EveryResultHasItsOwnOccasionAndName) {
    const TStampAccessResult results[] = {
        saOk,
        saOpenFailed,
        saVersionNotFound,
        saCheckNotFound,
        saWriteFailed,
        saCheckWriteFailed,
        saStampHalfWritten,
        saFlushFailed,
        saLengthChanged,
    };
    std::set<std::string> names;
    std::set<int> occasions;
    for (const TStampAccessResult result : results) {
        SCOPED_TRACE(result);
        names.insert(OutcomeNameOf(result));
        const std::optional<TStampOccasion> occasion = FailureOccasionOf({result, {}});
        if (result == saOk)
            continue;
        ASSERT_NE(occasion, std::nullopt);
        occasions.insert(*occasion);
        EXPECT_STREQ(StampMessageFor(*occasion).Caption, "Failed");
    }
    EXPECT_EQ(names.size(), std::size(results));
    EXPECT_EQ(occasions.size(), std::size(results) - 1);
    EXPECT_STREQ(OutcomeNameOf(saOk), "ok");
}

TEST(StampFieldBytes, LowByteFirstAsTheFileHoldsThem) {
    EXPECT_EQ(StampFieldBytes(12345), (TStampFieldBytes{0x39, 0x30, 0x00, 0x00}));
    EXPECT_EQ(StampFieldBytes(-24690), (TStampFieldBytes{0x8E, 0x9F, 0xFF, 0xFF}));
    EXPECT_EQ(StampFieldBytes(0x0D0A1A00), (TStampFieldBytes{0x00, 0x1A, 0x0A, 0x0D}));
    EXPECT_EQ(StampFieldBytes(INT32_MIN), (TStampFieldBytes{0x00, 0x00, 0x00, 0x80}));
}

} // namespace

namespace {

struct THolderCase {
    const char* Name;
    TRawFile::TMode Holder; // the mode the holder opened the file in
    TVersionStamp Stamp;    // what the file holds
    bool ReaderWaits;
};

// A writer of this program holds up its readers only where the stamp does not add up, as between
// a writer's two fields; it holds up its writers always. A reader holds up writers but never
// another reader. Each wait ends, after its limit, with the same reason and nothing written.
TEST_F(StampFileTest, ReadersAndWritersOfThisProgramWaitForWritersThenGiveUp) {
    const TVersionStamp whole{1000, -2000};
    const TVersionStamp halfWritten{12345, -2000};
    const THolderCase cases[] = {
        {"a writer, beside a stamp that adds up", TRawFile::fmReadWrite, whole, false},
        {"a writer, beside a half-written stamp", TRawFile::fmReadWrite, halfWritten, true},
        {"a reader, beside a half-written stamp", TRawFile::fmRead, halfWritten, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / "game.exe";
        MakeStampedFile(file, c.Stamp, FileEndingWithVersion);
        const TBytes before = ReadAllBytes(file);
        {
            TRawFile holder;
            ASSERT_FALSE(holder.Open(file, c.Holder));
            ASSERT_FALSE(holder.TryLock());
            TVersionStamp stamp;
            const TStampOutcome read = ReadStamp(file, stamp);
            const TStampReplacement write =
                ReplaceStampIf(file, {12345, -24690}, [](const auto&) { return true; });
            for (const TStampOutcome* waited : {&read, &write.Read}) {
                if (waited == &read && !c.ReaderWaits) {
                    EXPECT_EQ(read.Result, saOk);
                    EXPECT_EQ(stamp, c.Stamp);
                    continue;
                }
                EXPECT_EQ(waited->Result, saOpenFailed);
                EXPECT_EQ(waited->Reason, make_error_code(TStampError::FileLocked));
                EXPECT_EQ(waited->Reason.message(), "Another writer of this tool holds the file");
                EXPECT_STREQ(StampMessageFor(*FailureOccasionOf(*waited)).Text,
                             "Could not open game.exe file.");
            }
            EXPECT_EQ(write.Found, std::nullopt) << "nothing is read without the lock";
            EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
        }
        EXPECT_EQ(WriteStamp(file, {12345, -24690}).Result, saOk) << "the lock went with Close";
        EXPECT_EQ(StampBytesIn(file), (TVersionStamp{12345, -24690}));
    }
}

} // namespace
