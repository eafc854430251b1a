#pragma once
// Reading and writing the version stamp inside a client executable. Each call opens the file,
// touches only the two 4-byte stamp fields and closes it again before it returns.

#include "VersionStamp.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

// Absolute byte positions of the two little-endian fields; they fit one build of the client.
// The check field lies before the version field and at an odd, unaligned offset.
constexpr int64_t VersionFieldOffset = 3143400;
constexpr int64_t CheckFieldOffset = 1414493;
constexpr int64_t StampFieldSize = 4;

using TStampFieldBytes = std::array<unsigned char, StampFieldSize>;

// A field's value as the writer puts it into the file: four bytes, low byte first.
TStampFieldBytes StampFieldBytes(int32_t value);

enum TStampAccessResult {
    saOk,
    saOpenFailed,
    saVersionNotFound,
    saCheckNotFound,
    // Nothing of the new stamp is in the file: the room for the fields could not be made, or the
    // version field (written first) could not be written and its old bytes went back.
    saWriteFailed,
    // The version was written, the check was not, and the old bytes of both fields went back:
    // the file holds its old stamp.
    saCheckWriteFailed,
    // A field could not be written, and putting the old bytes back failed too, or what the file
    // then holds could not be read or forced to storage: it may hold parts of both stamps.
    saStampHalfWritten,
    // Both fields were written, but forcing them to storage (or closing) failed: what the
    // storage holds is not known.
    saFlushFailed,
    // The file's length changed while the stamp was written: another program cut the file short
    // (or lengthened it), which the writer lock cannot prevent. The file may be damaged.
    saLengthChanged,
};

// What an operation gives: the result, and the operating system's reason where there is one.
struct TStampOutcome {
    TStampAccessResult Result = saOk;
    std::error_code Reason;
};

// Reads both fields, never half of a write by this program's writers: a stamp that does not add
// up, as one between a writer's two fields does not, is read again under a reader's lock, once
// any writer of this program that holds the file is done (waited for as long as a second writer
// would wait). Other readers and other programs are never waited for, nor kept waiting.
TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp);

// The open file as the core's own further readers and writers see it.
class TRawFile;

// ReadStamp that, once the stamp is read, lets `alongside` read more through the same open file
// and say whether that adds up. What does not (a PE CheckSum that does not match, as one between
// a writer's stamp and its CheckSum does not) is read again, stamp and all, under the reader's
// lock, as a stamp that does not add up is.
using TAlongsideRead = std::function<bool(const TVersionStamp& stamp, TRawFile& file)>;
TStampOutcome ReadStampWith(const std::filesystem::path& path, TVersionStamp& stamp,
                            const TAlongsideRead& alongside);

// Reads the file's stamp and, unless `mayReplace` refuses it, writes `next` through the same open
// descriptor, holding an advisory lock from the read to the flush. Nothing is written after a
// failed read or a refusal. A second writer waits a few seconds for the lock, then fails to
// open the file (TStampError::FileLocked). Room for both fields is made before either is
// written, termination signals wait until the stamp is whole, a failed write puts back the
// old bytes of every field it may have touched and the outcome tells what the file then holds,
// and the file's length is checked again after the writes.
using TReplaceFilter = std::function<bool(const TVersionStamp& previous)>;
struct TStampReplacement {
    TStampOutcome Read;                 // opening the file under the lock and reading its stamp
    std::optional<TVersionStamp> Found; // the stamp read, where the read worked
    // The write's outcome, where a write was made; for a plan, where the write would fail.
    std::optional<TStampOutcome> Write;
    bool Refused = false; // the stamp found is left alone: nothing was written
    // The write's outcome where one was made, else the read's.
    TStampOutcome Outcome() const;
};
TStampReplacement ReplaceStamp(const std::filesystem::path& path, const TVersionStamp& next,
                               const TReplaceFilter& mayReplace);

// ReplaceStamp in steps that see the open, locked file: `Next` works out the stamp to write from
// the one read (nothing leaves the file alone, as a refusal), and `AfterStamp`, when given, runs
// once the new stamp is whole and flushed, still under the lock, with termination signals held.
struct TReplaceSteps {
    std::function<std::optional<TVersionStamp>(const TVersionStamp& previous, TRawFile& file)> Next;
    std::function<void(TRawFile& file)> AfterStamp;
};
TStampReplacement ReplaceStampBy(const std::filesystem::path& path, const TReplaceSteps& steps);

// What writing a stamp into the open file would meet for want of room, found without writing:
// the outcome the write would give (saWriteFailed, with the reason), or saOk. For a dry run that
// is to fail where the write would.
TStampOutcome RoomForStamp(const TRawFile& file);

// ReplaceStamp with no filter: whatever stamp the file holds is replaced.
TStampOutcome WriteStamp(const std::filesystem::path& path, const TVersionStamp& stamp);
