#include "StampMessages.h"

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
    switch (outcome.Result) {
    case saOk:
        return std::nullopt;
    case saOpenFailed:
        return soOpenFailed;
    case saVersionNotFound:
        return soVersionNotFound;
    case saCheckNotFound:
        return soCheckNotFound;
    case saWriteFailed:
        return soWriteFailed;
    case saCheckWriteFailed:
        return soCheckWriteFailed;
    case saStampHalfWritten:
        return soStampHalfWritten;
    case saFlushFailed:
        return soFlushFailed;
    case saLengthChanged:
        return soLengthChanged;
    }
    // Only a number outside the enumeration gets here: it names no failure.
    return std::nullopt;
}
