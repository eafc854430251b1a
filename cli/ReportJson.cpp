#include "ReportJson.h"

#include "FileVerdict.h"
#include "ImageReport.h"
#include "JsonWriter.h"
#include "StampMessages.h"

namespace {

void StringOrNull(TJsonWriter& json, const std::optional<std::string>& text) {
    if (text) {
        json.String(*text);
    } else {
        json.Null();
    }
}

// null for a file that is not a PE image, else its signed, checksum and stamp_overlaps.
void WriteImage(TJsonWriter& json, const std::optional<TPeFacts>& image) {
    if (!image) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("signed");
    json.Bool(image->Signed);
    json.Key("checksum");
    json.String(ChecksumStateName(image->Checksum));
    json.Key("stamp_overlaps");
    json.BeginArray();
    for (const TImagePart& part : ImageParts()) {
        if ((*image).*part.Overlapped) {
            json.String(part.Name);
        }
    }
    json.EndArray();
    json.EndObject();
}

std::optional<std::string> ReasonOf(const TStampOutcome& outcome) {
    return outcome.Reason ? std::optional(outcome.Reason.message()) : std::nullopt;
}

void WriteStamp(TJsonWriter& json, const TVersionStamp& stamp) {
    json.Key("version");
    json.Number(stamp.Version);
    json.Key("check");
    json.Number(stamp.Check);
    json.Key("consistent");
    json.Bool(StampMatches(stamp));
    json.Key("kind");
    json.String(KindName(stamp.Version));
    json.Key("text");
    json.String(VersionText(stamp.Version));
}

void WriteNoStamp(TJsonWriter& json) {
    for (const char* key : {"version", "check", "consistent", "kind", "text"}) {
        json.Key(key);
        json.Null();
    }
}

// The stamp as read: its values when the read succeeded, otherwise nulls and the failure.
void WriteRead(TJsonWriter& json, const TFileReport& report) {
    json.Key("outcome");
    json.String(OutcomeNameOf(report.Read.Result));
    const std::optional<std::string> failure = FailureMessage(report.Read);
    if (failure) {
        WriteNoStamp(json);
    } else {
        WriteStamp(json, report.Old);
    }
    json.Key("message");
    json.String(failure.value_or(
        StampMessageFor(StampMatches(report.Old) ? soReadMatches : soReadMismatch).Text));
    json.Key("reason");
    StringOrNull(json, ReasonOf(report.Read));
    json.Key("pe");
    WriteImage(json, report.OldImage);
}

// show --expect: the version expected and whether the file holds it; null where it was not read.
void WriteExpectation(TJsonWriter& json, const TFileReport& report) {
    if (!report.Expected) {
        return;
    }
    json.Key("expected");
    json.Number(*report.Expected);
    json.Key("matches_expected");
    if (report.Read.Result == saOk) {
        json.Bool(HoldsExpected(report));
    } else {
        json.Null();
    }
}

void WriteFieldWrite(TJsonWriter& json, const char* field, int64_t offset, int32_t value) {
    json.BeginObject();
    json.Key("field");
    json.String(field);
    json.Key("offset");
    json.Number(offset);
    json.Key("bytes");
    json.String(FieldBytesText(value));
    json.EndObject();
}

// The fields written or to be written: the stamp's two, and the PE checksum where it is known.
void WriteWrites(TJsonWriter& json, const TFileReport& report) {
    json.BeginArray();
    if (report.New) {
        WriteFieldWrite(json, "version", VersionFieldOffset, report.New->Version);
        WriteFieldWrite(json, "check", CheckFieldOffset, report.New->Check);
        const bool checksumKnown = report.Checksum && report.Checksum->Result != pwUnreadable &&
                                   report.Checksum->Result != pwOverlapsStamp;
        if (checksumKnown) {
            WriteFieldWrite(json, "pe-checksum", report.Checksum->Offset,
                            static_cast<int32_t>(report.Checksum->Value));
        }
    }
    json.EndArray();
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

std::optional<std::string> SetMessage(const TFileReport& report, TVerdictKind verdict) {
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
    return report.DryRun ? std::nullopt
                         : std::optional<std::string>(StampMessageFor(soWriteDone).Text);
}

std::optional<std::string> SetReason(const TFileReport& report, TVerdictKind verdict) {
    if (verdict == vkChecksumFailed && report.Checksum->Reason) {
        return report.Checksum->Reason.message();
    }
    return ReasonOf(FinalOutcome(report));
}

// The new stamp, what became of writing it, the stamp found before and the bytes concerned.
void WriteSet(TJsonWriter& json, const TFileReport& report, TVerdictKind verdict) {
    json.Key("outcome");
    json.String(SetOutcomeName(report, verdict));
    if (report.New) {
        WriteStamp(json, *report.New);
    } else {
        WriteNoStamp(json);
    }
    json.Key("message");
    StringOrNull(json, SetMessage(report, verdict));
    json.Key("reason");
    StringOrNull(json, SetReason(report, verdict));
    json.Key("dry_run");
    json.Bool(report.DryRun);
    json.Key("old");
    json.BeginObject();
    WriteRead(json, report);
    json.EndObject();
    json.Key("writes");
    WriteWrites(json, report);
    json.Key("pe");
    WriteImage(json, report.NewImage);
    json.Key("warnings");
    json.BeginArray();
    for (const std::string& warning : Warnings(report)) {
        json.String(warning);
    }
    json.EndArray();
}

} // namespace

std::string ReportJson(const TFileReport& report, TVerdictKind verdict) {
    TJsonWriter json;
    json.BeginObject();
    json.Key("path");
    json.String(PathText(report.Path));
    if (report.Command == cmShow) {
        WriteRead(json, report);
        WriteExpectation(json, report);
    } else {
        WriteSet(json, report, verdict);
    }
    json.EndObject();
    return json.Text();
}
