// Writes that stop short: a file system that stores the first bytes of a field and then fails
// (the raw layer's fault seam; like a real one, the failed call counts none of them stored), and
// on POSIX a file size limit that reaches into the version field. Afterwards every byte of both
// fields is the old one or the new one as the table says, and the outcome's message says what the
// file holds.

#include "PlannedFaults.h"
#include "StampFileFixture.h"
#include "StampMessages.h"

#ifndef _WIN32
#include "ChildProcess.h"
#endif

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every byte of the new stamp differs from the old one's, so each byte shows whose it is.
const TVersionStamp OldStamp{99999, -199998};          // 9F 86 01 00, C2 F2 FC FF
const TVersionStamp NewStamp{0x05060708, -0x0A0C0E10}; // 08 07 06 05, F0 F1 F3 F5

struct TShortWriteCase {
    const char* Name;
    std::vector<TWriteFault> Writes; // each write of the stamp in turn: fields, then put-backs
    int64_t FileSizeLimit;           // 0: none
    TStampAccessResult Result;
    // Each field's bytes afterwards, low byte first: 'O' the old stamp's, 'N' the new one's.
    const char* Version;
    const char* Check;
};

// What the file is to hold after the case: the old bytes with the fields as the case says.
TBytes BytesAfter(TBytes before, const TShortWriteCase& c) {
    before = WithFieldBytes(std::move(before), VersionFieldOffset,
                            FieldAfter(OldStamp.Version, NewStamp.Version, c.Version));
    return WithFieldBytes(std::move(before), CheckFieldOffset,
                          FieldAfter(OldStamp.Check, NewStamp.Check, c.Check));
}

// What an outcome's message tells of the file, read from its text.
enum TToldState { tsOldStamp, tsNewStamp, tsPartsOfBoth };

TToldState ToldState(const TStampOutcome& outcome) {
    const std::optional<TStampOccasion> occasion = FailureOccasionOf(outcome);
    if (!occasion) {
        return tsNewStamp;
    }
    const std::string text = StampMessageFor(*occasion).Text;
    if (text.find("parts of both") != std::string::npos) {
        return tsPartsOfBoth;
    }
    // "Could not write Version to file." and "... so the file is unchanged."
    EXPECT_TRUE(text.starts_with("Could not write Version") || text.ends_with("unchanged."))
        << text;
    return tsOldStamp;
}

// The file's stamp bytes as the message tells them: all old, all new, or some of each.
void ExpectTheMessageFitsTheBytes(const TStampOutcome& outcome, const fs::path& file) {
    const TVersionStamp held = StampBytesIn(file);
    const bool allOld = held == OldStamp;
    const bool allNew = held == NewStamp;
    switch (ToldState(outcome)) {
    case tsOldStamp:
        EXPECT_TRUE(allOld) << "the message says the old stamp is whole";
        break;
    case tsNewStamp:
        EXPECT_TRUE(allNew) << "the message says the new stamp is written";
        break;
    case tsPartsOfBoth:
        EXPECT_FALSE(allOld || allNew) << "the message says parts of both are there";
        break;
    }
}

TStampOutcome WriteUnder(const fs::path& file, const TShortWriteCase& c) {
    const TPlannedFaults faults(c.Writes);
#ifndef _WIN32
    std::optional<TScopedFileSizeLimit> limit;
    if (c.FileSizeLimit > 0) {
        limit.emplace(c.FileSizeLimit);
    }
#endif
    return WriteStamp(file, NewStamp);
}

using StampShortWriteTest = StampFileFixture;

TEST_F(StampShortWriteTest, EveryByteAWriteChangedGoesBackOrTheMessageSaysSo) {
    const TShortWriteCase cases[] = {
        // The version field, written first, stops short; its stored bytes go back.
        {"version: none stored", {Stores(0)}, 0, saWriteFailed, "OOOO", "OOOO"},
        {"version: 1 stored", {Stores(1), Passes()}, 0, saWriteFailed, "OOOO", "OOOO"},
        {"version: 2 stored", {Stores(2), Passes()}, 0, saWriteFailed, "OOOO", "OOOO"},
        {"version: 3 stored", {Stores(3), Passes()}, 0, saWriteFailed, "OOOO", "OOOO"},
        {"version: all stored, then an error",
         {Stores(4), Passes()},
         0,
         saWriteFailed,
         "OOOO",
         "OOOO"},
        {"version: all stored, none back",
         {Stores(4), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNN",
         "OOOO"},
        // ... and putting them back fails, at once or after part of them.
        {"version: 1 stored, none back",
         {Stores(1), Stores(0)},
         0,
         saStampHalfWritten,
         "NOOO",
         "OOOO"},
        {"version: 3 stored, none back",
         {Stores(3), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNO",
         "OOOO"},
        {"version: 3 stored, 1 back",
         {Stores(3), Stores(1)},
         0,
         saStampHalfWritten,
         "ONNO",
         "OOOO"},
        // The check field stops short after the whole version: both go back whole, the check
        // first, as no one knows how many of the check's bytes the failed write stored.
        {"check: none stored",
         {Passes(), Stores(0), Passes()},
         0,
         saCheckWriteFailed,
         "OOOO",
         "OOOO"},
        {"check: 1 stored",
         {Passes(), Stores(1), Passes(), Passes()},
         0,
         saCheckWriteFailed,
         "OOOO",
         "OOOO"},
        {"check: 2 stored",
         {Passes(), Stores(2), Passes(), Passes()},
         0,
         saCheckWriteFailed,
         "OOOO",
         "OOOO"},
        {"check: 3 stored",
         {Passes(), Stores(3), Passes(), Passes()},
         0,
         saCheckWriteFailed,
         "OOOO",
         "OOOO"},
        {"check: all stored, then an error",
         {Passes(), Stores(4), Passes(), Passes()},
         0,
         saCheckWriteFailed,
         "OOOO",
         "OOOO"},
        {"check: none stored, version not back",
         {Passes(), Stores(0), Passes(), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNN",
         "OOOO"},
        {"check: none stored, version half back",
         {Passes(), Stores(0), Passes(), Stores(2)},
         0,
         saStampHalfWritten,
         "OONN",
         "OOOO"},
        {"check: none stored, nothing back",
         {Passes(), Stores(0), Stores(0), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNN",
         "OOOO"},
        {"check: 2 stored, check not back",
         {Passes(), Stores(2), Stores(0), Passes()},
         0,
         saStampHalfWritten,
         "OOOO",
         "NNOO"},
        {"check: 2 stored, version not back",
         {Passes(), Stores(2), Passes(), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNN",
         "OOOO"},
        {"check: 3 stored, nothing back",
         {Passes(), Stores(3), Stores(0), Stores(0)},
         0,
         saStampHalfWritten,
         "NNNN",
         "NNNO"},
        // The failed write stored the whole check and nothing went back: the file holds the new
        // stamp whole, and that is what it is told.
        {"check: all stored, nothing back",
         {Passes(), Stores(4), Stores(0), Stores(0)},
         0,
         saOk,
         "NNNN",
         "NNNN"},
#ifndef _WIN32
        // A file size limit inside the version field: the system stores the bytes below it and
        // refuses the rest, and the bytes stored lie below the limit, where they can go back.
        {"limit at the version field", {}, VersionFieldOffset, saWriteFailed, "OOOO", "OOOO"},
        {"limit 1 byte into it", {}, VersionFieldOffset + 1, saWriteFailed, "OOOO", "OOOO"},
        {"limit 2 bytes into it", {}, VersionFieldOffset + 2, saWriteFailed, "OOOO", "OOOO"},
        {"limit 3 bytes into it", {}, VersionFieldOffset + 3, saWriteFailed, "OOOO", "OOOO"},
        {"limit at its end", {}, VersionFieldOffset + 4, saOk, "NNNN", "NNNN"},
#endif
    };
    const fs::path file = Dir / "game.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeStampedFile(file, OldStamp);
        const TBytes expected = BytesAfter(ReadAllBytes(file), c);

        const TStampOutcome outcome = WriteUnder(file, c);
        EXPECT_EQ(outcome.Result, c.Result);
        if (c.Result != saOk) {
            EXPECT_EQ(outcome.Reason, c.FileSizeLimit > 0
                                          ? std::make_error_code(std::errc::file_too_large)
                                          : StorageFault);
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(file)), "");
        ExpectTheMessageFitsTheBytes(outcome, file);
    }
}

} // namespace
