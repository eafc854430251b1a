#include "StampMessages.h"

#include <algorithm>
#include <iterator>

namespace {

// How each result is told: the occasion whose message reports it as a failure (none for a
// success) and its outcome's name.
struct TResultTerms {
    TStampAccessResult Result;
    std::optional<TStampOccasion> Failure;
    const char* OutcomeName;
};

constexpr TResultTerms ResultTerms[] = {
    {saOk, std::nullopt, "ok"},
    {saOpenFailed, soOpenFailed, "open-failed"},
    {saVersionNotFound, soVersionNotFound, "version-not-found"},
    {saCheckNotFound, soCheckNotFound, "check-not-found"},
    {saWriteFailed, soWriteFailed, "write-failed"},
    {saCheckWriteFailed, soCheckWriteFailed, "check-write-failed"},
    {saStampHalfWritten, soStampHalfWritten, "stamp-half-written"},
    {saFlushFailed, soFlushFailed, "flush-failed"},
    {saLengthChanged, soLengthChanged, "length-changed"},
};

// Only a number outside the enumeration has no terms.
const TResultTerms* TermsOf(TStampAccessResult result) {
    const auto terms =
        std::find_if(std::begin(ResultTerms), std::end(ResultTerms),
                     [result](const TResultTerms& row) { return row.Result == result; });
    return terms != std::end(ResultTerms) ? terms : nullptr;
}

} // namespace

TStampMessage StampMessageFor(TStampOccasion occasion) {
    switch (occasion) {
    case soOpenFailed:
        return {"Could not open game.exe file.", "Failed"};
    case soVersionNotFound:
        return {"Could not locate Version in file.", "Failed"};
    case soCheckNotFound:
        return {"Could not locate Checksum in file.", "Failed"};
    case soWriteDone:
        return {"File Version update success.", "Complete"};
    case soReadMatches:
        return {"File version looks okay.", "File OK"};
    case soReadMismatch:
        return {"File Version does not seem/ncompatible with this tool.", "File OK"};
    case soWriteFailed:
        return {"Could not write Version to file.", "Failed"};
    case soCheckWriteFailed:
        return {"Could not write Checksum to file. The old Version was put back, so the file is "
                "unchanged.",
                "Failed"};
    case soStampHalfWritten:
        return {"Could not write the new stamp, nor put the old one back. The file may now hold "
                "parts of both, and its stamp be inconsistent.",
                "Failed"};
    case soFlushFailed:
        return {"The new stamp was written but could not be saved to disk. The file may be "
                "inconsistent.",
                "Failed"};
    case soLengthChanged:
        return {"Another program changed the file's length while the stamp was written. The file "
                "may be damaged and its stamp lost.",
                "Failed"};
    }
    // Only a number outside the enumeration gets here: it has no text.
    return {"", ""};
}

std::optional<TStampOccasion> FailureOccasionOf(const TStampOutcome& outcome) {
    const TResultTerms* terms = TermsOf(outcome.Result);
    return terms ? terms->Failure : std::nullopt;
}

const char* OutcomeNameOf(TStampAccessResult result) {
    const TResultTerms* terms = TermsOf(result);
    return terms ? terms->OutcomeName : "unknown";
}
