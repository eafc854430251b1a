#include "StampCommands.h"

#include "CommandLine.h"
#include "StampReport.h"

#include <algorithm>
#include <iostream>

namespace {

// Show reads the stamp once; nothing else touches the file.
TFileReport Show(const std::filesystem::path& path) {
    TFileReport report;
    report.Path = path;
    report.Read = ReadStamp(path, report.Old);
    return report;
}

// Set reads the old stamp once, for the report, and writes the new one once. A file whose stamp
// cannot be read is not written: whatever stops the read (no such file, no read access, not a
// regular file, too short) stops a write that opens the file for reading and writing as well.
TFileReport Set(const std::filesystem::path& path, const TStampRequest& request) {
    TFileReport report;
    report.Command = cmSet;
    report.Path = path;
    report.New = {request.Version, CheckValueOf(request.Version)};
    report.DryRun = request.DryRun;
    report.Read = ReadStamp(path, report.Old);
    if (!request.DryRun && report.Read.Result == saOk) {
        report.Write = WriteStamp(path, report.New);
    }
    return report;
}

TExitStatus ExitStatusOf(const TFileReport& report) {
    if (FinalOutcome(report).Result != saOk) {
        return esFailed;
    }
    // Set leaves a consistent stamp behind; only show judges the one it found.
    if (report.Command == cmShow && !StampMatches(report.Old)) {
        return esInconsistent;
    }
    return esOk;
}

void Tell(const TFileReport& report, bool json) {
    const bool failed = FinalOutcome(report).Result != saOk;
    if (failed) {
        std::cerr << FailureText(report) << '\n' << std::flush;
    }
    if (json) {
        std::cout << ReportJson(report) << '\n';
    } else if (!failed) {
        std::cout << ReportText(report) << '\n';
    }
}

TExitStatus Run(const TStampRequest& request) {
    TExitStatus status = esOk;
    for (const std::filesystem::path& path : request.Files) {
        const TFileReport report = request.Command == cmShow ? Show(path) : Set(path, request);
        Tell(report, request.Json);
        status = std::max(status, ExitStatusOf(report));
    }
    return status;
}

} // namespace

int RunStampTool(std::vector<std::string> arguments) {
    const TParsedCommandLine parsed = ParseCommandLine(std::move(arguments));
    if (!parsed.Request) {
        return parsed.ExitStatus;
    }
    TExitStatus status = Run(*parsed.Request);
    // A report that never reached its reader must not pass for success.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << ProgramName << ": could not write to standard output\n";
        status = esFailed;
    }
    return status;
}
