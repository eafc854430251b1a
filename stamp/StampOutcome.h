#pragma once
// What a read or a write of the stamp gives: the result, and the operating system's reason where
// there is one.

#include <system_error>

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

struct TStampOutcome {
    TStampAccessResult Result = saOk;
    std::error_code Reason;
};
