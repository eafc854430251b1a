#pragma once
// Reading and writing the version stamp inside a client executable. Each call opens the file,
// touches only the two 4-byte stamp fields and closes it again before it returns.

#include "VersionStamp.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

// Absolute byte positions of the two little-endian fields; they fit one build of the client.
// The check field lies before the version field and at an odd, unaligned offset.
constexpr int64_t VersionFieldOffset = 3143400;
constexpr int64_t CheckFieldOffset = 1414493;
constexpr int64_t StampFieldSize = 4;

enum TStampAccessResult {
    saOk,
    saOpenFailed,
    saVersionNotFound,
    saCheckNotFound,
    // A write, flush or close failed after the version field was located: the file may hold
    // part of the new stamp, and this must never pass for success.
    saWriteFailed,
};

// What an operation gives: the result, and the operating system's reason where there is one.
struct TStampOutcome {
    TStampAccessResult Result = saOk;
    std::error_code Reason;
};

TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp);
TStampOutcome WriteStamp(const std::filesystem::path& path, const TVersionStamp& stamp);

enum TStampOccasion {
    soOpenFailed,
    soVersionNotFound,
    soCheckNotFound,
    soWriteDone,
    soReadMatches,
    soReadMismatch,
    soWriteFailed,
};

struct TStampMessage {
    const char* Text;
    const char* Caption;
};

TStampMessage StampMessageFor(TStampOccasion occasion);
// The occasion that reports a failed read or write. saOk has no failure occasion: the caller
// picks soWriteDone, soReadMatches or soReadMismatch for it.
TStampOccasion FailureOccasionOf(TStampAccessResult result);

// The error category of reasons that are this program's own rather than the system's.
enum class TStampError { NotRegularFile = 1 };
const std::error_category& StampErrorCategory();
std::error_code make_error_code(TStampError error);

template <> struct std::is_error_code_enum<TStampError> : std::true_type {};
