#include "StampReport.h"

#include "ImageReport.h"
#include "LineSafeName.h"

namespace {

// The path as a text line shows it: a control character in it can never start another line, and
// an empty one shows as '', so that the line still names it.
std::string PathInLine(const std::filesystem::path& path) {
    return path.empty() ? QuotedArgument("") : LineSafeName(PathText(path));
}

const char* VerdictText(const TVersionStamp& stamp) {
    return StampMatches(stamp) ? "consistent" : "inconsistent";
}

// "; holds the expected Ver: 12.34.5" after show --expect, nothing otherwise.
std::string ExpectationText(const TFileReport& report) {
    if (!report.Expected) {
        return "";
    }
    // A file with the right version but a check value that does not fit also gets "not the
    // expected", because HoldsExpected asks for both.
    return (HoldsExpected(report) ? "; holds the expected " : "; not the expected ") +
           VersionText(*report.Expected);
}

std::string PlannedWriteText(const TVersionStamp& stamp) {
    return "would write " + VersionText(stamp.Version) + " (" + KindName(stamp.Version) +
           "): version " + std::to_string(stamp.Version) + " as " + FieldBytesText(stamp.Version) +
           " at offset " + std::to_string(VersionFieldOffset) + ", check " +
           std::to_string(stamp.Check) + " as " + FieldBytesText(stamp.Check) + " at offset " +
           std::to_string(CheckFieldOffset);
}

// New must be set, as it is dereferenced unchecked. A bump without a next version has none, but
// such a file is left alone and does not get a report line.
std::string NewStampText(const TFileReport& report) {
    return report.DryRun ? PlannedWriteText(*report.New) : "wrote " + StampText(*report.New);
}

} // namespace

std::string WarningText(const TFileReport& report, const std::string& warning) {
    return std::string(ProgramName) + ": " + PathInLine(report.Path) + ": warning: " + warning;
}

// Made in one string, the path's: every file of a batch has its line.
std::string ReportText(const TFileReport& report) {
    std::string line = PathInLine(report.Path);
    line += report.Command == cmShow ? ": " : ": was ";
    line += StampText(report.Old);
    line += ", ";
    line += VerdictText(report.Old);
    if (report.Command == cmShow) {
        line += ExpectationText(report);
        line += ImageText(report.OldImage);
    } else {
        line += "; ";
        line += NewStampText(report);
        line += NewChecksumText(report);
    }
    return line;
}

std::string FailureText(const TFileReport& report, TVerdictKind verdict) {
    std::string message;
    switch (verdict) {
    case vkLeftAlone:
        message = LeftAloneText(report);
        break;
    case vkChecksumFailed:
        message = ChecksumFailureMessage(report);
        break;
    case vkFailed:
    case vkDone:
        message = FailureMessage(FinalOutcome(report)).value_or("");
        break;
    }
    return std::string(ProgramName) + ": " + PathInLine(report.Path) + ": " + message;
}
