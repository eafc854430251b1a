#include "StampFile.h"

#include "OpenStamp.h"
#include "RawFile.h"

TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp) {
    TRawFile file;
    TVersionStamp read;
    bool locked = false;
    if (const TStampOutcome outcome = OpenAndReadStamp(path, file, read, locked);
        outcome.Result != saOk) {
        return outcome;
    }
    // Closing a file that was only read cannot lose data, so its outcome is not reported.
    file.Close();
    stamp = read;
    return {};
}

TStampOutcome WriteStamp(const std::filesystem::path& path, const TVersionStamp& stamp) {
    TRawFile file;
    TVersionStamp previous;
    if (const TStampOutcome read = OpenLockedAndReadStamp(path, file, previous);
        read.Result != saOk) {
        return read;
    }
    return CloseWritten(file, WriteStampFields(file, previous, stamp));
}
