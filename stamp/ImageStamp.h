#pragma once
// What a stamp does to a client executable that is a Windows PE image: an MZ header whose
// e_lfanew points at "PE\0\0" and an optional header (PE32 or PE32+) after it, all inside the
// file. A signed image lists a certificate table in its security data directory, and the
// signature covers the stamp's bytes, so a stamp voids it; the optional header's CheckSum, when
// set, is a sum over the whole file, which the stamp makes stale unless it is written anew.

#include "PeFacts.h"
#include "StampOutcome.h"
#include "VersionStamp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

// Reads the stamp as ReadStamp does and, through the same open file, the PE facts: nothing for a
// file that is not a PE image or whose headers point outside it. Only the header bytes are read,
// each at its offset, unless the CheckSum is set: then the whole file, to tell whether it matches.
// Never half of a write by this program's writers: a stale CheckSum, as one between a writer's
// stamp and its CheckSum is, is read again, stamp and all, once any such writer is done.
TStampOutcome ReadStampAndImage(const std::filesystem::path& path, TVersionStamp& stamp,
                                std::optional<TPeFacts>& image);

enum TPeChecksumResult {
    pwPlanned,       // worked out, not written (yet)
    pwWritten,       // written and flushed
    pwUnreadable,    // the file could not be read through to work it out
    pwOverlapsStamp, // the CheckSum field overlaps a stamp field, so it is not written
    pwWriteFailed, // the stamp is whole, the CheckSum could not be written: it holds its old value
    pwHalfWritten, // the same, and its old value could not be put back: it may hold parts of both
    pwFlushFailed, // the stamp is whole, the CheckSum was written but not saved to disk
};

// The CheckSum that the file needs with its new stamp, and what became of writing it.
struct TPeChecksumWrite {
    TPeChecksumResult Result = pwPlanned;
    std::error_code Reason;
    int64_t Offset = 0;
    uint32_t Value = 0;
    uint32_t Old = 0; // what the field held, and holds again after a failed write
    // Value, once written, is the file's checksum. Where the field lies at an odd offset there
    // may be no such value: then Value is the one Windows' routine gives for the file as it was,
    // and the CheckSum stays stale.
    bool SelfMatching = true;
};

// What writing a stamp does to the file as a PE image.
struct TImageStamping {
    std::optional<TPeFacts> Before; // as found
    std::optional<TPeFacts> After;  // with the new stamp, and the new CheckSum once written
    // Asked for, and the file is a PE image with the new stamp.
    std::optional<TPeChecksumWrite> Checksum;
};

// The stamp to write, worked out from the one found; nothing leaves the file alone.
using TStampRule = std::function<std::optional<TVersionStamp>(const TVersionStamp& previous)>;

// What became of the stamp in a replacement.
struct TStampReplacement {
    TStampOutcome Read;                 // opening the file under the lock and reading its stamp
    std::optional<TVersionStamp> Found; // the stamp read, where the read worked
    // The write's outcome, where a write was made; for a plan, where the write would fail.
    std::optional<TStampOutcome> Write;
    bool Refused = false; // the stamp found is left alone: nothing was written
    // The write's outcome where one was made, else the read's.
    TStampOutcome Outcome() const;
};

struct TImageReplacement {
    TStampReplacement Stamp;
    std::optional<TVersionStamp> Next; // what the rule gave
    TImageStamping Image;
};

// Reads the file's stamp and writes the one the rule gives over it as WriteStamp does, through
// the same open descriptor under the lock from the read to the flush; the rule runs once the
// stamp is read, under the lock, and nothing is written after a failed read or where it gives
// none. With `updateChecksum` the CheckSum of a PE image is written anew once the stamp is whole,
// termination signals held until both are.
TImageReplacement ReplaceImageStamp(const std::filesystem::path& path, const TStampRule& rule,
                                    bool updateChecksum);
// The same worked out and written nowhere: the file is opened and locked as for the write, so
// that it fails where the write would, and only read. A write that would fail for want of room
// (a file size limit below a field, a field in a hole of a full file system) fails the plan with
// the write's own outcome, in Stamp.Write.
TImageReplacement PlanImageStamp(const std::filesystem::path& path, const TStampRule& rule,
                                 bool updateChecksum);
