// The JSON writer on any file name and outcome: one line, which a JSON parser reads back, with the
// path the very bytes of the name wherever the name is valid UTF-8 and, whatever the bytes, the
// name as the JSON library writes it with invalid UTF-8 replaced; and the text lines of the same
// report are one line each.
//
// Input: a byte of choices (command, dry run, how the read ended, --expect), the old stamp's
// version and check (four bytes each, little-endian), then the name.

#include "FuzzCheck.h"
#include "JsonWriter.h"
#include "ReportJson.h"
#include "StampMessages.h"
#include "StampReport.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t ChoiceSize = 1 + 2 * sizeof(int32_t);

constexpr TStampAccessResult ReadResults[] = {saOk, saOpenFailed, saVersionNotFound,
                                              saCheckNotFound};

TFileReport ReportOf(const uint8_t* data, const std::string& name) {
    const uint8_t choices = data[0];
    TFileReport report;
    report.Command = static_cast<TCommand>(choices % 3);
    report.DryRun = (choices & 0x04) != 0;
    report.Read.Result = ReadResults[(choices >> 3) % 4];
    if (report.Read.Result == saOpenFailed) {
        report.Read.Reason = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    std::memcpy(&report.Old.Version, data + 1, sizeof(int32_t));
    std::memcpy(&report.Old.Check, data + 5, sizeof(int32_t));
    if ((choices & 0x20) != 0) {
        report.Expected = report.Old.Version;
    }
    report.LeftAlone =
        report.Command != cmShow && report.Read.Result == saOk && !StampMatches(report.Old);
    // A set or bump that read a stamp it may replace wrote (or would write) a new one.
    if (report.Command != cmShow && report.Read.Result == saOk && !report.LeftAlone) {
        report.New = TVersionStamp{report.Old.Version, CheckValueOf(report.Old.Version)};
        if (!report.DryRun) {
            report.Write = TStampOutcome{};
        }
    }
    report.Path = name;
    return report;
}

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < ChoiceSize) {
        return 0;
    }
    const std::string name(reinterpret_cast<const char*>(data + ChoiceSize), size - ChoiceSize);
    const TFileReport report = ReportOf(data, name);
    const TFileVerdict verdict = VerdictOf(report);
    const std::string line = ReportJson(report, verdict.Kind);
    Require(line.find('\n') == std::string::npos, "a JSON object is one line");
    const nlohmann::json object = nlohmann::json::parse(line);
    Require(object.is_object() && object.contains("path"), "the object has a path");
    Require(IsUtf8(object["path"].get<std::string>()), "the path is written as UTF-8");
    if (IsUtf8(name)) {
        Require(object["path"].get<std::string>() == name, "a UTF-8 name reads back as its bytes");
    }
    std::string quoted;
    AppendJsonString(quoted, name);
    Require(quoted ==
                nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            "a name is written as the JSON library writes it");
    const std::string text =
        verdict.Kind == vkDone ? ReportText(report) : FailureText(report, verdict.Kind);
    Require(text.find('\n') == std::string::npos, "a report's text is one line");
    return 0;
}
