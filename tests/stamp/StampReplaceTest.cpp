// Replacing a stamp: the stamp read, the rule asked, then the write through the same open file.

#include "StampFileFixture.h"

#include <optional>

namespace fs = std::filesystem;

namespace {

using StampReplaceTest = StampFileFixture;

const TVersionStamp OldStamp{1000, -2000};
const TVersionStamp NewStamp{12345, -24690};

TEST_F(StampReplaceTest, RuleSeesTheOldStampAndAnAgreedWriteReplacesIt) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, OldStamp, FileEndingWithVersion);
    const TBytes expected = WithStampBytes(ReadAllBytes(file), NewStamp);
    std::optional<TVersionStamp> seen;
    const TStampReplacement replacement = ReplaceStampIf(file, NewStamp, [&](const auto& previous) {
        seen = previous;
        return true;
    });
    EXPECT_EQ(seen, OldStamp);
    EXPECT_EQ(replacement.Outcome().Result, saOk);
    EXPECT_FALSE(replacement.Outcome().Reason);
    EXPECT_EQ(replacement.Found, OldStamp);
    EXPECT_FALSE(replacement.Refused);
    EXPECT_TRUE(replacement.Write.has_value());
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

TEST_F(StampReplaceTest, RefusedReplacementWritesNothing) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {12345, 99}, FileEndingWithVersion);
    const TBytes before = ReadAllBytes(file);
    const TStampReplacement replacement = ReplaceStampIf(
        file, NewStamp, [](const TVersionStamp& previous) { return StampMatches(previous); });
    EXPECT_EQ(replacement.Outcome().Result, saOk);
    EXPECT_EQ(replacement.Found, (TVersionStamp{12345, 99}));
    EXPECT_TRUE(replacement.Refused);
    EXPECT_EQ(replacement.Write, std::nullopt);
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
}

struct TUnreadableCase {
    const char* Name;
    int64_t Size; // -1: no file at all
    TStampAccessResult Result;
};

TEST_F(StampReplaceTest, NothingIsAskedOrWrittenAfterAFailedRead) {
    const TUnreadableCase cases[] = {
        {"missing", -1, saOpenFailed},
        {"empty", 0, saVersionNotFound},
        {"one byte short", FileEndingWithVersion - 1, saVersionNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = Dir / (std::string(c.Name) + ".exe");
        if (c.Size >= 0) {
            MakePatternFile(file, c.Size);
        }
        const TBytes before = ReadAllBytes(file);
        bool asked = false;
        const TStampReplacement replacement = ReplaceStampIf(file, NewStamp, [&](const auto&) {
            asked = true;
            return true;
        });
        EXPECT_EQ(replacement.Outcome().Result, c.Result);
        EXPECT_FALSE(asked);
        EXPECT_EQ(replacement.Found, std::nullopt);
        EXPECT_FALSE(replacement.Refused);
        EXPECT_EQ(replacement.Write, std::nullopt);
        EXPECT_EQ(fs::exists(file), c.Size >= 0) << "no file is created";
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(file)), "");
    }
}

// Another program cuts the file short after the stamp was read: the write would lengthen it.
TEST_F(StampReplaceTest, FileCutShortAfterTheReadIsNotLengthened) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, OldStamp, FileEndingWithVersion);
    const int64_t shorter = CheckFieldOffset + 100;
    TBytes expected = ReadAllBytes(file);
    expected.resize(static_cast<size_t>(shorter));
    const TStampReplacement replacement = ReplaceStampIf(file, NewStamp, [&](const auto&) {
        fs::resize_file(file, static_cast<uintmax_t>(shorter));
        return true;
    });
    EXPECT_EQ(replacement.Outcome().Result, saVersionNotFound);
    EXPECT_EQ(replacement.Found, OldStamp);
    EXPECT_TRUE(replacement.Write.has_value()) << "tried, and stopped before a byte moved";
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), shorter);
    EXPECT_EQ(ReadBytesAt(file, CheckFieldOffset, 4), LittleEndianBytes(OldStamp.Check));
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

TEST_F(StampReplaceTest, WriteStampReplacesWhateverTheFileHolds) {
    const fs::path file = Dir / "game.exe";
    MakeStampedFile(file, {-7, 123456}, FileEndingWithVersion);
    const TBytes expected = WithStampBytes(ReadAllBytes(file), NewStamp);
    EXPECT_EQ(WriteStamp(file, NewStamp).Result, saOk);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
}

} // namespace
