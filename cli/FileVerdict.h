#pragma once
// What became of one file, decided once: the text line, the JSON object and the exit status are
// all told from it.

#include "FileReport.h"

#include <string>

enum TVerdictKind {
    vkFailed,         // the stamp could not be read, or not written (FinalOutcome says why)
    vkLeftAlone,      // set or bump left the stamp alone: it does not add up, or has no next one
    vkChecksumFailed, // the stamp is written (or would be), its PE checksum is not
    vkDone,           // show read the stamp; set or bump wrote it (or would)
};

struct TFileVerdict {
    TVerdictKind Kind = vkDone;
    TExitStatus Status = esOk;
};

TFileVerdict VerdictOf(const TFileReport& report);

// Why set or bump left the stamp alone: "Left alone: ... has no next version", or the window's
// text for a stamp that does not add up followed by what it holds.
std::string LeftAloneText(const TFileReport& report);
