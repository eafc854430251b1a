#pragma once
// What the report of one file tells of it as a PE image: its facts, the PE checksum written or
// made stale, and the warnings for a stamp that voids a signature or lies inside the headers.

#include "FileReport.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// show: "; signed" for a signed image, and where the stamp lies inside its parts; nothing for an
// unsigned image whose stamp lies outside them, as almost every client's.
std::string ImageText(const std::optional<TPeFacts>& image);
// The parts of the image that the stamp may lie in, by their names in JSON and in text lines.
struct TImagePart {
    bool TPeFacts::*Overlapped;
    const char* Name;
    const char* Text;
};
std::span<const TImagePart> ImageParts();

// "none", "valid", "stale" or "unreadable".
const char* ChecksumStateName(TPeChecksumState state);
// The PE checksum written or to be written, or one that the new stamp made stale, to end the
// line; nothing otherwise.
std::string NewChecksumText(const TFileReport& report);
// For a failed PE checksum (ChecksumFailed): its JSON outcome, and its message after the stamp's.
const char* ChecksumOutcomeName(TPeChecksumResult result);
std::string ChecksumFailureMessage(const TFileReport& report);

// set and bump: the writing of the PE checksum failed (or, in a dry run, would fail); the stamp
// itself is whole.
bool ChecksumFailed(const TFileReport& report);

// What the user should know before or after the stamp is written: a signature that the stamp
// voids, a stamp inside the PE headers or the certificate table. One text each, for WarningText.
std::vector<std::string> Warnings(const TFileReport& report);
