#pragma once
// Everything that happened to one file during a command, and the facts of it that both the text
// lines and the JSON objects tell.

#include "ImageStamp.h"
#include "StampFile.h"
#include "StampRequest.h"

#include <filesystem>
#include <optional>
#include <string>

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
    // set and bump: the write's outcome, present exactly when a write was made, or when a dry run
    // found that it would fail.
    std::optional<TStampOutcome> Write;
    // The file's PE facts as found, and (set and bump) with the new stamp; none where the file is
    // not a PE image.
    std::optional<TPeFacts> OldImage;
    std::optional<TPeFacts> NewImage;
    // --pe-checksum on a file that is a PE image with the new stamp.
    std::optional<TPeChecksumWrite> Checksum;
};

// The outcome of the stamp itself: the write's where one was made (or a dry run found it would
// fail), the read's otherwise.
const TStampOutcome& FinalOutcome(const TFileReport& report);
// show --expect: the file holds the expected version in a consistent stamp.
bool HoldsExpected(const TFileReport& report);
// set and bump: the stamp was written, or a dry run found that it would be.
bool WritesTheStamp(const TFileReport& report);

// The path as UTF-8 on Windows, as its bytes elsewhere.
std::string PathText(const std::filesystem::path& path);
// "release" or "beta".
const char* KindName(int32_t version);
// "Ver: 12.34.5 (release), version 12345, check -24690"
std::string StampText(const TVersionStamp& stamp);
// The four bytes of a field as the writer puts them into the file: "39 30 00 00".
std::string FieldBytesText(int32_t value);
// The core's message for a failure, the text the window shows for it, then the operating system's
// reason where there is one; nothing for a success.
std::optional<std::string> FailureMessage(const TStampOutcome& outcome);
