#include "StampCommands.h"

#include "CommandLine.h"
#include "StampReport.h"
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

// Show reads the stamp once; nothing else touches the file.
TFileReport Show(const std::filesystem::path& path, const TStampRequest& request) {
    TFileReport report;
    report.Path = path;
    report.Expected = request.Expected;
    report.Read = ReadStamp(path, report.Old);
    return report;
}

// A stamp that does not add up belongs to another kind of file or a damaged one, and a glob such
// as *.exe in a client folder easily takes in other programs: it is overwritten only on request.
bool MayOverwrite(const TVersionStamp& previous, const TStampRequest& request) {
    return request.Force || StampMatches(previous);
}

// A dry run reads the stamp and judges it as the write would, and writes nothing.
TFileReport PlanSet(TFileReport report, const std::filesystem::path& path,
                    const TStampRequest& request) {
    report.Read = ReadStamp(path, report.Old);
    report.LeftAlone = report.Read.Result == saOk && !MayOverwrite(report.Old, request);
    return report;
}

// Set reads the old stamp and writes the new one through one open descriptor, under the file's
// lock: the stamp reported as found is the one that was replaced. A file whose stamp cannot be
// read is not written.
TFileReport Set(const std::filesystem::path& path, const TStampRequest& request) {
    TFileReport report;
    report.Command = cmSet;
    report.Path = path;
    report.New = {request.Version, CheckValueOf(request.Version)};
    report.DryRun = request.DryRun;
    if (request.DryRun) {
        return PlanSet(std::move(report), path, request);
    }
    const TStampReplacement replacement =
        ReplaceStamp(path, report.New, [&request](const TVersionStamp& previous) {
            return MayOverwrite(previous, request);
        });
    report.Read = replacement.Previous ? TStampOutcome{} : replacement.Outcome;
    report.Old = replacement.Previous.value_or(TVersionStamp{});
    report.LeftAlone = replacement.Refused;
    if (replacement.Attempted()) {
        report.Write = replacement.Outcome;
    }
    return report;
}

// Show judges the stamp it found (and, with --expect, its version); set judges none, as it leaves
// a consistent stamp behind or, guarded, the old one untouched.
bool Disappoints(const TFileReport& report) {
    if (report.Command == cmSet) {
        return report.LeftAlone;
    }
    return !StampMatches(report.Old) || (report.Expected && !HoldsExpected(report));
}

bool Failed(const TFileReport& report) {
    return FinalOutcome(report).Result != saOk;
}

TExitStatus ExitStatusOf(const TFileReport& report) {
    if (Failed(report)) {
        return esFailed;
    }
    return Disappoints(report) ? esInconsistent : esOk;
}

void Tell(const TFileReport& report, bool json) {
    const bool notDone = Failed(report) || report.LeftAlone;
    if (notDone) {
        WriteToErrors(FailureText(report) + '\n');
    }
    if (json) {
        WriteToOutput(ReportJson(report) + '\n');
    } else if (!notDone) {
        WriteToOutput(ReportText(report) + '\n');
    }
}

TExitStatus Run(const TStampRequest& request) {
    TExitStatus status = esOk;
    for (const std::string_view file : request.Files) {
        const std::filesystem::path path = PathOfArgument(file);
        const TFileReport report =
            request.Command == cmShow ? Show(path, request) : Set(path, request);
        Tell(report, request.Json);
        status = std::max(status, ExitStatusOf(report));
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
