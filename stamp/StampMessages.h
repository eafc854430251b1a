#pragma once
// The texts and captions the window shows for each outcome of a read or a write, and which of
// them reports a failed outcome. The command line reports with the same texts.

#include "StampFile.h"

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
