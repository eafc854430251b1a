#pragma once
// How the outcome for one file is told: a line of text for people, a JSON object for programs.

#include "StampFile.h"
#include "StampRequest.h"

#include <filesystem>
#include <string>

// Everything that happened to one file during a command.
struct TFileReport {
    TCommand Command = cmShow;
    std::filesystem::path Path;
    TStampOutcome Read;  // the stamp as found, read once by ReadStamp
    TVersionStamp Old;   // holds the stamp read when Read succeeded
    TVersionStamp New;   // set: the stamp written, or that would be written
    bool DryRun = false; // set: nothing was written, so Write stays saOk
    TStampOutcome Write; // set: WriteStamp's outcome
};

// The outcome that decides the file's line: the write where set wrote, the read otherwise.
const TStampOutcome& FinalOutcome(const TFileReport& report);

// The line on standard output for a file that did not fail.
std::string ReportText(const TFileReport& report);
// The line on standard error for a file that failed: "talmoor-stamp: PATH: MESSAGE (REASON)".
std::string FailureText(const TFileReport& report);
// One JSON object on one line, whatever the outcome; paths that are not valid UTF-8 are
// shown with replacement characters.
std::string ReportJson(const TFileReport& report);
