#include "FileReport.h"

#include "StampMessages.h"
#include "Utf8Win32.h"

#include <cstdio>

const TStampOutcome& FinalOutcome(const TFileReport& report) {
    return report.Write ? *report.Write : report.Read;
}

bool HoldsExpected(const TFileReport& report) {
    return report.Read.Result == saOk && report.Expected == report.Old.Version &&
           StampMatches(report.Old);
}

bool WritesTheStamp(const TFileReport& report) {
    if (report.DryRun) {
        // A plan that found the write would fail tells that failure as its write's outcome.
        return report.Read.Result == saOk && !report.LeftAlone && !report.Write;
    }
    return report.Write && report.Write->Result == saOk;
}

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return Utf8Of(path.native());
#else
    return path.native();
#endif
}

const char* KindName(int32_t version) {
    return StampKindOf(version) == skRelease ? "release" : "beta";
}

// Made in one string: every line of a batch tells a stamp.
std::string StampText(const TVersionStamp& stamp) {
    std::string text = VersionText(stamp.Version);
    text += " (";
    text += KindName(stamp.Version);
    text += "), version ";
    text += std::to_string(stamp.Version);
    text += ", check ";
    text += std::to_string(stamp.Check);
    return text;
}

std::string FieldBytesText(int32_t value) {
    const TStampFieldBytes bytes = StampFieldBytes(value);
    char text[12];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::optional<std::string> FailureMessage(const TStampOutcome& outcome) {
    const std::optional<TStampOccasion> occasion = FailureOccasionOf(outcome);
    if (!occasion) {
        return std::nullopt;
    }
    std::string message = StampMessageFor(*occasion).Text;
    if (outcome.Reason) {
        message += " (" + outcome.Reason.message() + ")";
    }
    return message;
}
