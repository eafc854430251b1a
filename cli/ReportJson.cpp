#include "ReportJson.h"

#include "FileVerdict.h"
#include "ImageReport.h"
#include "StampMessages.h"

#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json;

// null for a file that is not a PE image, else its signed, checksum and stamp_overlaps.
TJson ImageJson(const std::optional<TPeFacts>& image) {
    if (!image) {
        return nullptr;
    }
    TJson overlaps = TJson::array();
    for (const TImagePart& part : ImageParts()) {
        if ((*image).*part.Overlapped) {
            overlaps.push_back(part.Name);
        }
    }
    return {{"signed", image->Signed},
            {"checksum", ChecksumStateName(image->Checksum)},
            {"stamp_overlaps", overlaps}};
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

const char* SetOutcomeName(const TFileReport& report, TVerdictKind verdict) {
    switch (verdict) {
    case vkLeftAlone:
        return StampMatches(report.Old) ? "no-next-version" : "left-alone";
    case vkChecksumFailed:
        return ChecksumOutcomeName(report.Checksum->Result);
    case vkFailed:
    case vkDone:
        break;
    }
    return OutcomeNameOf(FinalOutcome(report).Result);
}

TJson SetMessageJson(const TFileReport& report, TVerdictKind verdict) {
    switch (verdict) {
    case vkFailed:
        return FailureMessage(FinalOutcome(report)).value_or("");
    case vkLeftAlone:
        return StampMatches(report.Old) ? LeftAloneText(report)
                                        : StampMessageFor(soReadMismatch).Text;
    case vkChecksumFailed:
        return ChecksumFailureMessage(report);
    case vkDone:
        break;
    }
    return report.DryRun ? TJson(nullptr) : TJson(StampMessageFor(soWriteDone).Text);
}

TJson SetReasonJson(const TFileReport& report, TVerdictKind verdict) {
    if (verdict == vkChecksumFailed && report.Checksum->Reason) {
        return report.Checksum->Reason.message();
    }
    return ReasonJson(FinalOutcome(report));
}

// The new stamp, what became of writing it, the stamp found before and the bytes concerned.
TJson SetJson(const TFileReport& report, TVerdictKind verdict) {
    TJson object;
    object["outcome"] = SetOutcomeName(report, verdict);
    if (report.New) {
        AddStamp(object, *report.New);
    } else {
        AddNoStamp(object);
    }
    object["message"] = SetMessageJson(report, verdict);
    object["reason"] = SetReasonJson(report, verdict);
    object["dry_run"] = report.DryRun;
    object["old"] = ReadJson(report);
    object["writes"] = WritesJson(report);
    object["pe"] = ImageJson(report.NewImage);
    object["warnings"] = Warnings(report);
    return object;
}

} // namespace

std::string ReportJson(const TFileReport& report, TVerdictKind verdict) {
    TJson object{{"path", PathText(report.Path)}};
    if (report.Command == cmShow) {
        object.update(ReadJson(report));
        AddExpectation(object, report);
    } else {
        object.update(SetJson(report, verdict));
    }
    return object.dump(-1, ' ', false, TJson::error_handler_t::replace);
}
