#pragma once
// How the outcome for one file is told: a line of text for people, a JSON object for programs.

#include "StampFile.h"
#include "StampRequest.h"

#include <filesystem>
#include <optional>
#include <string>

// Everything that happened to one file during a command.
struct TFileReport {
    TCommand Command = cmShow;
    std::filesystem::path Path;
    TStampOutcome Read; // the stamp as found, read once
    TVersionStamp Old;  // holds the stamp read when Read succeeded
    // show --expect: the version the file must hold.
    std::optional<int32_t> Expected;
    // set: the stamp written, or that would be written.
    TVersionStamp New;
    bool DryRun = false;
    // set: the old stamp did not add up and --force was not given, so nothing was written.
    bool LeftAlone = false;
    // set: the write's outcome, present exactly when a write was made.
    std::optional<TStampOutcome> Write;
};

// The outcome that decides whether the file failed: the write's where one was made, the read's
// otherwise.
const TStampOutcome& FinalOutcome(const TFileReport& report);
// show --expect: the file holds the expected version in a consistent stamp.
bool HoldsExpected(const TFileReport& report);

// The line on standard output for a file that neither failed nor was left alone.
std::string ReportText(const TFileReport& report);
// The line on standard error for a file that failed: "talmoor-stamp: PATH: MESSAGE (REASON)", or
// that set left alone.
std::string FailureText(const TFileReport& report);
// One JSON object on one line, whatever the outcome. A path that is not valid UTF-8 shows U+FFFD
// for each byte that cannot start a character and for each character cut short.
std::string ReportJson(const TFileReport& report);
