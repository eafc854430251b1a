#pragma once
// The texts and captions the window shows for each outcome of a read or a write, which of them
// reports a failed outcome, and the outcome's name in the command line's JSON: one table, read
// by the window and the command line alike, whose texts the command line reports with too.

#include "StampOutcome.h"

#include <optional>

enum TStampOccasion {
    soOpenFailed,
    soVersionNotFound,
    soCheckNotFound,
    soWriteDone,
    soReadMatches,
    soReadMismatch,
    soWriteFailed,
    soCheckWriteFailed,
    soStampHalfWritten,
    soFlushFailed,
    soLengthChanged,
};

struct TStampMessage {
    const char* Text;
    const char* Caption;
};

TStampMessage StampMessageFor(TStampOccasion occasion);

// The occasion that reports a failed read or write; none for a success, for which the caller
// picks soWriteDone, soReadMatches or soReadMismatch.
std::optional<TStampOccasion> FailureOccasionOf(const TStampOutcome& outcome);

// The result's name in the command line's JSON: "ok", "open-failed", "write-failed" and so on;
// "unknown" for a number outside the enumeration.
const char* OutcomeNameOf(TStampAccessResult result);
