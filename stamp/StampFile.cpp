#include "StampFile.h"

#include "OpenStamp.h"
#include "RawFile.h"

TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp) {
    return ReadStampThen(path, stamp,
                         [](TRawFile&, TVersionStamp&, bool) { return TStampOutcome{}; });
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
