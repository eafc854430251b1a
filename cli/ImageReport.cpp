#include "ImageReport.h"

#include <cstdio>

namespace {

// "0x0040ABCD": a CheckSum as tools for PE images show it.
std::string ChecksumText(uint32_t value) {
    // Two characters of prefix, eight hex digits and the terminating zero fill the 11 bytes
    // exactly.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

const char* ChecksumStateName(TPeChecksumState state) {
    switch (state) {
    case pcNone:
        return "none";
    case pcValid:
        return "valid";
    case pcStale:
        return "stale";
    case pcUnreadable:
        return "unreadable";
    }
    return "unknown";
}

namespace {

// What became of the PE checksum, after "The new stamp was written, but "; `kept` is what the
// CheckSum field tells with the new stamp where the old value stayed.
std::string ChecksumFailureClause(TPeChecksumResult result, TPeChecksumState kept, bool dryRun) {
    switch (result) {
    case pwUnreadable:
        return "the PE checksum cannot be worked out: the file could not be read through";
    case pwOverlapsStamp:
        return "the PE checksum cannot be written: its CheckSum field lies inside the stamp";
    case pwWriteFailed:
        if (kept == pcNone) {
            return "the PE checksum could not be written, and the file's CheckSum stays 0, none";
        }
        return dryRun
                   ? "the PE checksum could not be written, and the file's CheckSum would be stale"
                   : "the PE checksum could not be written, and the file's CheckSum is stale";
    case pwHalfWritten:
        return "the PE checksum could not be written, nor its old value put back: the CheckSum "
               "field may hold parts of both";
    case pwFlushFailed:
        return "the PE checksum, though written, could not be saved to disk";
    case pwPlanned:
    case pwWritten:
        break;
    }
    return "";
}

constexpr TImagePart Parts[] = {
    {&TPeFacts::StampInHeaders, "headers", "the PE headers"},
    {&TPeFacts::StampInCertificateTable, "certificate-table", "the certificate table"},
};

} // namespace

std::span<const TImagePart> ImageParts() {
    return Parts;
}

const char* ChecksumOutcomeName(TPeChecksumResult result) {
    switch (result) {
    case pwPlanned:
    case pwWritten:
        return "ok";
    case pwUnreadable:
        return "pe-checksum-unreadable";
    case pwOverlapsStamp:
        return "pe-checksum-overlaps-stamp";
    case pwWriteFailed:
        return "pe-checksum-write-failed";
    case pwHalfWritten:
        return "pe-checksum-half-written";
    case pwFlushFailed:
        return "pe-checksum-flush-failed";
    }
    return "unknown";
}

std::string ChecksumFailureMessage(const TFileReport& report) {
    const TPeChecksumWrite& checksum = *report.Checksum;
    std::string message =
        (report.DryRun ? "The new stamp can be written, but " : "The new stamp was written, but ") +
        ChecksumFailureClause(
            checksum.Result, report.NewImage ? report.NewImage->Checksum : pcStale, report.DryRun) +
        ".";
    if (checksum.Reason) {
        message += " (" + checksum.Reason.message() + ")";
    }
    return message;
}

// "; signed" for a signed image, and where the stamp lies inside its parts; nothing for an
// unsigned image whose stamp lies outside them, as almost every client's.
std::string ImageText(const std::optional<TPeFacts>& image) {
    if (!image) {
        return "";
    }
    std::string text = image->Signed ? "; signed" : "";
    for (const TImagePart& part : ImageParts()) {
        if ((*image).*part.Overlapped) {
            text += std::string("; stamp inside ") + part.Text;
        }
    }
    return text;
}

// The PE checksum written or to be written, or one that the new stamp made stale.
std::string NewChecksumText(const TFileReport& report) {
    if (report.Checksum) {
        const TPeChecksumWrite& checksum = *report.Checksum;
        if (report.DryRun) {
            // The cast keeps all 32 bits, so a value of 0x0040ABCD is shown as the bytes CD AB 40
            // 00, lowest first.
            return "; would write the PE checksum " + ChecksumText(checksum.Value) + " as " +
                   FieldBytesText(static_cast<int32_t>(checksum.Value)) + " at offset " +
                   std::to_string(checksum.Offset);
        }
        return "; wrote the PE checksum " + ChecksumText(checksum.Value) + " at offset " +
               std::to_string(checksum.Offset);
    }
    // Only a change from valid to stale counts. A checksum that was stale or absent before is not
    // blamed on the new stamp, and a missing image on either side gives false.
    const bool madeStale = report.OldImage && report.OldImage->Checksum == pcValid &&
                           report.NewImage && report.NewImage->Checksum == pcStale;
    if (!madeStale) {
        return "";
    }
    return report.DryRun ? "; the PE checksum would be stale (--pe-checksum writes it anew)"
                         : "; the PE checksum is now stale (--pe-checksum writes it anew)";
}

// Stays false when the stamp itself failed or was left alone, so that this is told rather than the
// checksum's result.
bool ChecksumFailed(const TFileReport& report) {
    if (!report.Checksum || !WritesTheStamp(report)) {
        return false;
    }
    const TPeChecksumResult result = report.Checksum->Result;
    return result != pwPlanned && result != pwWritten;
}

std::vector<std::string> Warnings(const TFileReport& report) {
    std::vector<std::string> warnings;
    if (report.Command == cmShow || !report.OldImage || !WritesTheStamp(report)) {
        return warnings;
    }
    if (report.OldImage->Signed) {
        warnings.push_back(report.DryRun
                               ? "the file is signed: with the new stamp its signature would no "
                                 "longer match, and it would have to be signed again"
                               : "the file was signed: its signature no longer matches, and it "
                                 "must be signed again");
    }
    for (const TImagePart& part : ImageParts()) {
        if ((*report.OldImage).*part.Overlapped) {
            warnings.push_back(
                std::string("the stamp lies inside ") + part.Text +
                (report.DryRun ? ", which writing it would change" : ", which writing it changed"));
        }
    }
    return warnings;
}
