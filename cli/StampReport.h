#pragma once
// How the outcome for one file is told: a line of text for people, a JSON object for programs.

#include "ImageStamp.h"
#include "StampFile.h"
#include "StampRequest.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Everything that happened to one file during a command.
struct TFileReport {
    TCommand Command = cmShow;
    std::filesystem::path Path;
    TStampOutcome Read; // the stamp as found, read once
    TVersionStamp Old;  // holds the stamp read when Read succeeded
    // show --expect: the version the file must hold.
    std::optional<int32_t> Expected;
    // set and bump: the stamp written, or that a dry run would write; none where nothing was
    // written, bump found no next version or the file failed before its stamp was whole.
    std::optional<TVersionStamp> New;
    bool DryRun = false;
    // set and bump: the old stamp did not add up and --force was not given, or bump found no next
    // version, so nothing was written.
    bool LeftAlone = false;
    // set and bump: the write's outcome, present exactly when a write was made.
    std::optional<TStampOutcome> Write;
    // The file's PE facts as found, and (set and bump) with the new stamp; none where the file is
    // not a PE image.
    std::optional<TPeFacts> OldImage;
    std::optional<TPeFacts> NewImage;
    // --pe-checksum on a file that is a PE image with the new stamp.
    std::optional<TPeChecksumWrite> Checksum;
};

// The outcome that decides whether the file failed: the write's where one was made, the read's
// otherwise.
const TStampOutcome& FinalOutcome(const TFileReport& report);
// show --expect: the file holds the expected version in a consistent stamp.
bool HoldsExpected(const TFileReport& report);

// The four bytes of a field as the writer puts them into the file: "39 30 00 00".
std::string FieldBytesText(int32_t value);

// "talmoor-stamp: PATH: warning: WARNING", a line of standard error for one of Warnings.
std::string WarningText(const TFileReport& report, const std::string& warning);

// The line on standard output for a file that neither failed nor was left alone.
std::string ReportText(const TFileReport& report);
// The line on standard error for a file that failed: "talmoor-stamp: PATH: MESSAGE (REASON)", or
// that set left alone.
std::string FailureText(const TFileReport& report);
// One JSON object on one line, whatever the outcome. A path that is not valid UTF-8 shows U+FFFD
// for each byte that cannot start a character and for each character cut short.
std::string ReportJson(const TFileReport& report);
