#include "StampReport.h"

#include "StampMessages.h"
#include "Utf8Win32.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using TJson = nlohmann::ordered_json;

// The path as UTF-8 on Windows, as its bytes elsewhere.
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

const char* OutcomeName(TStampAccessResult result) {
    switch (result) {
    case saOk:
        return "ok";
    case saOpenFailed:
        return "open-failed";
    case saVersionNotFound:
        return "version-not-found";
    case saCheckNotFound:
        return "check-not-found";
    case saWriteFailed:
        return "write-failed";
    case saCheckWriteFailed:
        return "check-write-failed";
    case saStampHalfWritten:
        return "stamp-half-written";
    case saFlushFailed:
        return "flush-failed";
    }
    return "unknown";
}

// The system's own text for a failure, then the operating system's reason where there is one.
std::string FailureMessage(const TStampOutcome& outcome) {
    std::string message = StampMessageFor(FailureOccasionOf(outcome.Result)).Text;
    if (outcome.Reason) {
        message += " (" + outcome.Reason.message() + ")";
    }
    return message;
}

// The four bytes of a field as they lie in the file, low byte first: "39 30 00 00".
std::string FieldBytesText(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    char text[12];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bits & 0xFFu, bits >> 8 & 0xFFu,
                  bits >> 16 & 0xFFu, bits >> 24 & 0xFFu);
    return text;
}

// "Ver: 12.34.5 (release), version 12345, check -24690"
std::string StampText(const TVersionStamp& stamp) {
    return VersionText(stamp.Version) + " (" + KindName(stamp.Version) + "), version " +
           std::to_string(stamp.Version) + ", check " + std::to_string(stamp.Check);
}

std::string VerdictText(const TVersionStamp& stamp) {
    return StampMatches(stamp) ? "consistent" : "inconsistent";
}

std::string PlannedWriteText(const TVersionStamp& stamp) {
    return "would write " + VersionText(stamp.Version) + " (" + KindName(stamp.Version) +
           "): version " + std::to_string(stamp.Version) + " as " + FieldBytesText(stamp.Version) +
           " at offset " + std::to_string(VersionFieldOffset) + ", check " +
           std::to_string(stamp.Check) + " as " + FieldBytesText(stamp.Check) + " at offset " +
           std::to_string(CheckFieldOffset);
}

std::string NewStampText(const TFileReport& report) {
    return report.DryRun ? PlannedWriteText(report.New) : "wrote " + StampText(report.New);
}

TJson ReasonJson(const TStampOutcome& outcome) {
    return outcome.Reason ? TJson(outcome.Reason.message()) : TJson(nullptr);
}

void AddStamp(TJson& object, const TVersionStamp& stamp) {
    object["version"] = stamp.Version;
    object["check"] = stamp.Check;
    object["consistent"] = StampMatches(stamp);
    object["kind"] = KindName(stamp.Version);
    object["text"] = VersionText(stamp.Version);
}

void AddNoStamp(TJson& object) {
    for (const char* key : {"version", "check", "consistent", "kind", "text"}) {
        object[key] = nullptr;
    }
}

// The stamp as read: its values when the read succeeded, otherwise nulls and the failure.
TJson ReadJson(const TFileReport& report) {
    TJson object;
    object["outcome"] = OutcomeName(report.Read.Result);
    if (report.Read.Result == saOk) {
        AddStamp(object, report.Old);
        const TStampOccasion verdict = StampMatches(report.Old) ? soReadMatches : soReadMismatch;
        object["message"] = StampMessageFor(verdict).Text;
    } else {
        AddNoStamp(object);
        object["message"] = FailureMessage(report.Read);
    }
    object["reason"] = ReasonJson(report.Read);
    return object;
}

TJson FieldWriteJson(const char* field, int64_t offset, int32_t value) {
    return {{"field", field}, {"offset", offset}, {"bytes", FieldBytesText(value)}};
}

// The new stamp, what became of writing it, the stamp found before and the bytes concerned.
TJson SetJson(const TFileReport& report) {
    const TStampOutcome& outcome = FinalOutcome(report);
    TJson object;
    object["outcome"] = OutcomeName(outcome.Result);
    AddStamp(object, report.New);
    if (outcome.Result != saOk) {
        object["message"] = FailureMessage(outcome);
    } else {
        object["message"] =
            report.DryRun ? TJson(nullptr) : TJson(StampMessageFor(soWriteDone).Text);
    }
    object["reason"] = ReasonJson(outcome);
    object["dry_run"] = report.DryRun;
    object["old"] = ReadJson(report);
    object["writes"] = {FieldWriteJson("version", VersionFieldOffset, report.New.Version),
                        FieldWriteJson("check", CheckFieldOffset, report.New.Check)};
    return object;
}

} // namespace

const TStampOutcome& FinalOutcome(const TFileReport& report) {
    const bool wrote = report.Command == cmSet && !report.DryRun && report.Read.Result == saOk;
    return wrote ? report.Write : report.Read;
}

std::string ReportText(const TFileReport& report) {
    const std::string path = PathText(report.Path);
    if (report.Command == cmShow) {
        return path + ": " + StampText(report.Old) + ", " + VerdictText(report.Old);
    }
    return path + ": was " + StampText(report.Old) + ", " + VerdictText(report.Old) + "; " +
           NewStampText(report);
}

std::string FailureText(const TFileReport& report) {
    return std::string(ProgramName) + ": " + PathText(report.Path) + ": " +
           FailureMessage(FinalOutcome(report));
}

std::string ReportJson(const TFileReport& report) {
    TJson object{{"path", PathText(report.Path)}};
    if (report.Command == cmShow) {
        object.update(ReadJson(report));
    } else {
        object.update(SetJson(report));
    }
    return object.dump(-1, ' ', false, TJson::error_handler_t::replace);
}
