#include "StampCommands.h"

#include "CommandLine.h"
#include "FileVerdict.h"
#include "ImageReport.h"
#include "ReportJson.h"
#include "StampReport.h"
#include "TerminationHold.h"
#include "ToolOutput.h"

#include <algorithm>

namespace {

// A path exactly as given: nothing is trimmed, unquoted or expanded. Made for one file at a time,
// so that a batch holds its names only in the argument list.
std::filesystem::path PathOfArgument(std::string_view argument) {
#ifdef _WIN32
    // The arguments were converted to UTF-8; a narrow string would be read in the ANSI code page.
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
    return argument;
#endif
}

// Show reads the stamp once, and the PE headers beside it; nothing else touches the file.
TFileReport Show(const std::filesystem::path& path, const TStampRequest& request) {
    TFileReport report;
    report.Path = path;
    report.Expected = request.Expected;
    report.Read = ReadStampAndImage(path, report.Old, report.OldImage);
    return report;
}

// A stamp that does not add up belongs to another kind of file or a damaged one, and a glob such
// as *.exe in a client folder easily takes in other programs: it is overwritten only on request.
bool MayOverwrite(const TVersionStamp& previous, const TStampRequest& request) {
    return request.Force || StampMatches(previous);
}

// The stamp that set or bump writes over the one found, or none to leave the file alone.
TStampRule RuleOf(const TStampRequest& request) {
    if (request.Command == cmSet) {
        const TVersionStamp next{request.Version, CheckValueOf(request.Version)};
        return [next, &request](const TVersionStamp& previous) -> std::optional<TVersionStamp> {
            return MayOverwrite(previous, request) ? std::optional(next) : std::nullopt;
        };
    }
    return [](const TVersionStamp& previous) -> std::optional<TVersionStamp> {
        const std::optional<int32_t> next =
            StampMatches(previous) ? NextVersion(previous.Version) : std::nullopt;
        return next ? std::optional(TVersionStamp{*next, CheckValueOf(*next)}) : std::nullopt;
    };
}

// Set and bump read the old stamp and write the new one through one open descriptor, under the
// file's lock: the stamp reported as found is the one that was replaced. A file whose stamp
// cannot be read is not written. A dry run reads the stamp and judges it as the write would,
// and writes nothing.
TFileReport Replace(const std::filesystem::path& path, const TStampRequest& request) {
    TFileReport report;
    report.Command = request.Command;
    report.Path = path;
    report.DryRun = request.DryRun;
    const TStampRule rule = RuleOf(request);
    const TImageReplacement replacement = request.DryRun
                                              ? PlanImageStamp(path, rule, request.PeChecksum)
                                              : ReplaceImageStamp(path, rule, request.PeChecksum);
    const TStampReplacement& stamp = replacement.Stamp;
    report.Read = stamp.Read;
    report.Old = stamp.Found.value_or(TVersionStamp{});
    report.LeftAlone = stamp.Refused;
    report.Write = stamp.Write;
    // Only a stamp that is in the file now, or that a dry run found it would be, is told as new.
    if (WritesTheStamp(report)) {
        report.New = replacement.Next;
    }
    report.OldImage = replacement.Image.Before;
    report.NewImage = report.New ? replacement.Image.After : replacement.Image.Before;
    report.Checksum = replacement.Image.Checksum;
    return report;
}

// The warnings, then the line: on standard output for a file done, on standard error otherwise,
// and with --json the file's object on standard output whatever its verdict.
void Tell(const TFileReport& report, const TFileVerdict& verdict, bool json) {
    for (const std::string& warning : Warnings(report)) {
        WriteToErrors(WarningText(report, warning) + '\n');
    }
    if (verdict.Kind != vkDone) {
        WriteToErrors(FailureText(report, verdict.Kind) + '\n');
    }
    if (json) {
        WriteToOutput(ReportJson(report, verdict.Kind) + '\n');
    } else if (verdict.Kind == vkDone) {
        WriteToOutput(ReportText(report) + '\n');
    }
}

// The file's verdict, told.
TExitStatus TellVerdict(const TFileReport& report, bool json) {
    const TFileVerdict verdict = VerdictOf(report);
    Tell(report, verdict, json);
    return verdict.Status;
}

// One file from its open to its line. Set and bump hold the signals that would end the tool from
// before the write until the line is told: such a signal ends it only once the file is done and
// its line, with every one before it, is written out.
TExitStatus WorkThrough(const std::filesystem::path& path, const TStampRequest& request) {
    if (request.Command == cmShow) {
        return TellVerdict(Show(path, request), request.Json);
    }
    const TTerminationHold hold(WriteOutOutput);
    return TellVerdict(Replace(path, request), request.Json);
}

TExitStatus Run(const TStampRequest& request) {
    TExitStatus status = esOk;
    for (const std::string_view file : request.Files) {
        status = std::max(status, WorkThrough(PathOfArgument(file), request));
    }
    return status;
}

// A report, help or version that never reached its reader must not pass for success.
TExitStatus StandardOutputStatus() {
    if (OutputWritten()) {
        return esOk;
    }
    WriteToErrors(std::string(ProgramName) + ": could not write to standard output\n");
    return esFailed;
}

// Help and version go to standard output, usage errors to standard error.
TExitStatus Answer(const TParsedCommandLine& parsed) {
    if (parsed.ExitStatus == esOk) {
        WriteToOutput(parsed.Answer);
    } else {
        WriteToErrors(parsed.Answer);
    }
    return parsed.ExitStatus;
}

} // namespace

int RunStampTool(std::span<const char* const> arguments) {
    const TParsedCommandLine parsed = ParseCommandLine(arguments);
    const TExitStatus status = parsed.Request ? Run(*parsed.Request) : Answer(parsed);
    return std::max(status, StandardOutputStatus());
}
