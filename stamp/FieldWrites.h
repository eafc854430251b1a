#pragma once
// Writing a few small fields of a file in turn, such that a failure leaves each field as it was or
// says what it holds: the core's own, beneath OpenStamp and ImageStamp.

#include "StampFields.h"

#include <span>
#include <system_error>

class TRawFile;

// One field in the order of writing, with the bytes it holds and the ones it gets.
struct TFieldChange {
    int64_t Offset;
    TStampFieldBytes Old;
    TStampFieldBytes New;
};

// What the fields hold once a write failed and their old bytes were put back, as read again.
enum TFieldsHeld {
    fhOld,   // every field its old bytes
    fhNew,   // every field its new bytes: the failed write had stored them all
    fhMixed, // some of each, or bytes that a read could not tell
};

struct TFieldsWrite {
    // Every field was written; nothing is forced to storage yet.
    bool Written = true;
    // Where one was not: which field's write failed, and why.
    size_t Failed = 0;
    std::error_code Reason;
    TFieldsHeld Held = fhNew;
    bool PutBackFlushed = false; // what the fields hold was forced to storage
};

// Writes each field's new bytes in turn. After a write fails, how many of its bytes the file
// stored is not known (a file system may store them all and still fail), so the old bytes go back
// over that field and every one before it, the last first, whole where the file takes them; then
// they are forced to storage and read again to tell what the file holds.
TFieldsWrite WriteFieldsInTurn(TRawFile& file, std::span<const TFieldChange> fields);
