#include "StampReport.h"

#include "ImageReport.h"
#include "LineSafeName.h"
#include "StampMessages.h"
#include "Utf8Win32.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// The path as UTF-8 on Windows, as its bytes elsewhere.
std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return Utf8Of(path.native());
#else
    return path.native();
#endif
}

// The path as a text line shows it: a control character in it can never start another line, and
// an empty one shows as '', so that the line still names it.
std::string PathInLine(const std::filesystem::path& path) {
    return path.empty() ? QuotedArgument("") : LineSafeName(PathText(path));
}

const char* KindName(int32_t version) {
    return StampKindOf(version) == skRelease ? "release" : "beta";
}

// The core's message for a failure, the text the window shows for it, then the operating system's
// reason where there is one; nothing for a success.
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

// "Ver: 12.34.5 (release), version 12345, check -24690"
std::string StampText(const TVersionStamp& stamp) {
    return VersionText(stamp.Version) + " (" + KindName(stamp.Version) + "), version " +
           std::to_string(stamp.Version) + ", check " + std::to_string(stamp.Check);
}

std::string VerdictText(const TVersionStamp& stamp) {
    return StampMatches(stamp) ? "consistent" : "inconsistent";
}

// "; holds the expected Ver: 12.34.5" after show --expect, nothing otherwise.
std::string ExpectationText(const TFileReport& report) {
    if (!report.Expected) {
        return "";
    }
    return (HoldsExpected(report) ? "; holds the expected " : "; not the expected ") +
           VersionText(*report.Expected);
}

std::string LeftAloneText(const TFileReport& report) {
    if (StampMatches(report.Old)) {
        // Only bump leaves a consistent stamp alone: one without a next version.
        const int32_t version = report.Old.Version;
        const bool lastOfItsVendor =
            StampKindOf(version) == skRelease && version <= LastReleaseVersion;
        return "Left alone: " + VersionText(version) + " (" + KindName(version) +
               ") has no next version" +
               (lastOfItsVendor ? ", as bump never changes the vendor" : "");
    }
    return std::string(StampMessageFor(soReadMismatch).Text) + " Left alone: it holds " +
           StampText(report.Old) + (report.Command == cmSet ? "; --force overwrites it" : "");
}

std::string PlannedWriteText(const TVersionStamp& stamp) {
    return "would write " + VersionText(stamp.Version) + " (" + KindName(stamp.Version) +
           "): version " + std::to_string(stamp.Version) + " as " + FieldBytesText(stamp.Version) +
           " at offset " + std::to_string(VersionFieldOffset) + ", check " +
           std::to_string(stamp.Check) + " as " + FieldBytesText(stamp.Check) + " at offset " +
           std::to_string(CheckFieldOffset);
}

std::string NewStampText(const TFileReport& report) {
    return report.DryRun ? PlannedWriteText(*report.New) : "wrote " + StampText(*report.New);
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
    object["outcome"] = OutcomeNameOf(report.Read.Result);
    if (const std::optional<std::string> failure = FailureMessage(report.Read)) {
        AddNoStamp(object);
        object["message"] = *failure;
    } else {
        AddStamp(object, report.Old);
        const TStampOccasion verdict = StampMatches(report.Old) ? soReadMatches : soReadMismatch;
        object["message"] = StampMessageFor(verdict).Text;
    }
    object["reason"] = ReasonJson(report.Read);
    object["pe"] = ImageJson(report.OldImage);
    return object;
}

// show --expect: the version expected and whether the file holds it; null where it was not read.
void AddExpectation(TJson& object, const TFileReport& report) {
    if (!report.Expected) {
        return;
    }
    object["expected"] = *report.Expected;
    object["matches_expected"] =
        report.Read.Result == saOk ? TJson(HoldsExpected(report)) : TJson(nullptr);
}

TJson FieldWriteJson(const char* field, int64_t offset, int32_t value) {
    return {{"field", field}, {"offset", offset}, {"bytes", FieldBytesText(value)}};
}

// The fields written or to be written: the stamp's two, and the PE checksum where it is known.
TJson WritesJson(const TFileReport& report) {
    TJson writes = TJson::array();
    if (!report.New) {
        return writes;
    }
    writes.push_back(FieldWriteJson("version", VersionFieldOffset, report.New->Version));
    writes.push_back(FieldWriteJson("check", CheckFieldOffset, report.New->Check));
    const bool checksumKnown = report.Checksum && report.Checksum->Result != pwUnreadable &&
                               report.Checksum->Result != pwOverlapsStamp;
    if (checksumKnown) {
        writes.push_back(FieldWriteJson("pe-checksum", report.Checksum->Offset,
                                        static_cast<int32_t>(report.Checksum->Value)));
    }
    return writes;
}

const char* SetOutcomeName(const TFileReport& report) {
    if (report.LeftAlone) {
        return StampMatches(report.Old) ? "no-next-version" : "left-alone";
    }
    if (ChecksumFailed(report)) {
        return ChecksumOutcomeName(report.Checksum->Result);
    }
    return OutcomeNameOf(FinalOutcome(report).Result);
}

TJson SetMessageJson(const TFileReport& report) {
    if (const std::optional<std::string> failure = FailureMessage(FinalOutcome(report))) {
        return *failure;
    }
    if (report.LeftAlone) {
        return StampMatches(report.Old) ? LeftAloneText(report)
                                        : StampMessageFor(soReadMismatch).Text;
    }
    if (ChecksumFailed(report)) {
        return ChecksumFailureMessage(report);
    }
    return report.DryRun ? TJson(nullptr) : TJson(StampMessageFor(soWriteDone).Text);
}

TJson SetReasonJson(const TFileReport& report) {
    if (ChecksumFailed(report) && report.Checksum->Reason) {
        return report.Checksum->Reason.message();
    }
    return ReasonJson(FinalOutcome(report));
}

// The new stamp, what became of writing it, the stamp found before and the bytes concerned.
TJson SetJson(const TFileReport& report) {
    TJson object;
    object["outcome"] = SetOutcomeName(report);
    if (report.New) {
        AddStamp(object, *report.New);
    } else {
        AddNoStamp(object);
    }
    object["message"] = SetMessageJson(report);
    object["reason"] = SetReasonJson(report);
    object["dry_run"] = report.DryRun;
    object["old"] = ReadJson(report);
    object["writes"] = WritesJson(report);
    object["pe"] = ImageJson(report.NewImage);
    object["warnings"] = Warnings(report);
    return object;
}

} // namespace

// The four bytes of a field as the writer puts them into the file: "39 30 00 00".
std::string FieldBytesText(int32_t value) {
    const TStampFieldBytes bytes = StampFieldBytes(value);
    char text[12];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

const TStampOutcome& FinalOutcome(const TFileReport& report) {
    return report.Write ? *report.Write : report.Read;
}

bool HoldsExpected(const TFileReport& report) {
    return report.Read.Result == saOk && report.Expected == report.Old.Version &&
           StampMatches(report.Old);
}

std::string WarningText(const TFileReport& report, const std::string& warning) {
    return std::string(ProgramName) + ": " + PathInLine(report.Path) + ": warning: " + warning;
}

std::string ReportText(const TFileReport& report) {
    const std::string path = PathInLine(report.Path);
    if (report.Command == cmShow) {
        return path + ": " + StampText(report.Old) + ", " + VerdictText(report.Old) +
               ExpectationText(report) + ImageText(report.OldImage);
    }
    return path + ": was " + StampText(report.Old) + ", " + VerdictText(report.Old) + "; " +
           NewStampText(report) + NewChecksumText(report);
}

std::string FailureText(const TFileReport& report) {
    std::string message;
    if (report.LeftAlone) {
        message = LeftAloneText(report);
    } else if (ChecksumFailed(report)) {
        message = ChecksumFailureMessage(report);
    } else {
        message = FailureMessage(FinalOutcome(report)).value_or("");
    }
    return std::string(ProgramName) + ": " + PathInLine(report.Path) + ": " + message;
}

std::string ReportJson(const TFileReport& report) {
    TJson object{{"path", PathText(report.Path)}};
    if (report.Command == cmShow) {
        object.update(ReadJson(report));
        AddExpectation(object, report);
    } else {
        object.update(SetJson(report));
    }
    return object.dump(-1, ' ', false, TJson::error_handler_t::replace);
}
