#include "StampCommands.h"

#include "BatchHold.h"
#include "CommandLine.h"
#include "FileList.h"
#include "FileVerdict.h"
#include "ImageReport.h"
#include "LineSafeName.h"
#include "ReportJson.h"
#include "StampReport.h"
#include "ToolOutput.h"
#include "Utf8Win32.h"

#include <algorithm>
#include <utility>

namespace {

// A path exactly as given: nothing is trimmed, unquoted or expanded. Made for one file at a time,
// so that a batch holds its names only in the argument list or the list's block.
std::filesystem::path PathOfArgument(std::string_view argument) {
#ifdef _WIN32
    // The names are UTF-8; a narrow string would be read in the ANSI code page.
    return std::filesystem::path(Utf16Of(argument));
#else
    return argument;
#endif
}

// Whether the name can name a file at all: on Windows, whose names are UTF-16, a name from a list
// must be UTF-8 (arguments always are); elsewhere a name is bytes.
bool CanNameAFile(std::string_view name) {
#ifdef _WIN32
    return IsUtf8(name);
#else
    (void)name;
    return true;
#endif
}

// A name that can name no file fails as one that cannot be opened, and nothing is touched.
TFileReport Unnameable(std::filesystem::path path, const TStampRequest& request) {
    TFileReport report;
    report.Command = request.Command;
    report.Path = std::move(path);
    report.DryRun = request.DryRun;
    report.Expected = request.Expected;
    report.Read = {saOpenFailed, std::make_error_code(std::errc::illegal_byte_sequence)};
    return report;
}

// Show reads the stamp once, and the PE headers beside it; nothing else touches the file.
TFileReport Show(std::filesystem::path path, const TStampRequest& request) {
    TFileReport report;
    report.Path = std::move(path);
    report.Expected = request.Expected;
    report.Read = ReadStampAndImage(report.Path, report.Old, report.OldImage);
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
TFileReport Replace(std::filesystem::path path, const TStampRequest& request) {
    TFileReport report;
    report.Command = request.Command;
    report.Path = std::move(path);
    report.DryRun = request.DryRun;
    const TStampRule rule = RuleOf(request);
    const TImageReplacement replacement =
        request.DryRun ? PlanImageStamp(report.Path, rule, request.PeChecksum)
                       : ReplaceImageStamp(report.Path, rule, request.PeChecksum);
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

// One file from its open to its line.
TExitStatus WorkThrough(std::filesystem::path path, const TStampRequest& request) {
    if (request.Command == cmShow) {
        return TellVerdict(Show(std::move(path), request), request.Json);
    }
    return TellVerdict(Replace(std::move(path), request), request.Json);
}

// One name, a FILE operand or one from the list, under the batch's hold: a signal that would end
// the tool ends it only once the file is done and its line, with every one before it, is written
// out.
TExitStatus WorkThroughName(std::string_view file, const TStampRequest& request, TBatchHold& hold) {
    hold.BeforeFile();
    // The path moves into the file's report: one path for each name, never a copy.
    std::filesystem::path path = PathOfArgument(file);
    const TExitStatus status =
        CanNameAFile(file) ? WorkThrough(std::move(path), request)
                           : TellVerdict(Unnameable(std::move(path), request), request.Json);
    hold.AfterFile();
    return status;
}

// Set and bump hold the signals from before a file's write until its line is told.
TBatchHold HoldFor(const TStampRequest& request) {
    return TBatchHold(request.Command != cmShow);
}

// The list as a message names it.
std::string ListName(std::string_view list) {
    return list == "-" ? "standard input" : LineSafeName(list);
}

TExitStatus ListFailure(std::string_view list, const std::string& text) {
    WriteToErrors(std::string(ProgramName) + ": " + ListName(list) + ": " + text + '\n');
    return esFailed;
}

// Each name is worked on as it is read, exactly as if it had been a FILE operand. A name too long
// for any path is told by its place and skipped; a list that cannot be read (on) ends the run
// after the files before the failure.
TExitStatus RunList(std::string_view list, const TStampRequest& request) {
    TFileList names(list);
    TBatchHold hold = HoldFor(request);
    TExitStatus status = esOk;
    std::string name;
    while (true) {
        if (!names.NameAtHand()) {
            hold.LetGo();
        }
        switch (names.Next(name)) {
        case TFileList::lnName:
            status = std::max(status, WorkThroughName(name, request, hold));
            break;
        case TFileList::lnTooLong:
            status = ListFailure(list, "name " + std::to_string(names.Place()) +
                                           " is longer than " + std::to_string(LongestListedName) +
                                           " bytes, more than a path can hold; skipped");
            break;
        case TFileList::lnFailed:
            return ListFailure(list, "the list of files could not be read (" +
                                         names.Error().message() + ")");
        case TFileList::lnEnd:
            return status;
        }
    }
}

TExitStatus Run(const TStampRequest& request) {
    if (request.FileList) {
        return RunList(*request.FileList, request);
    }
    TBatchHold hold = HoldFor(request);
    TExitStatus status = esOk;
    for (const std::string_view file : request.Files) {
        status = std::max(status, WorkThroughName(file, request, hold));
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
