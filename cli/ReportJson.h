#pragma once
// How the outcome for one file is told to programs: one JSON object on one line, whatever the
// outcome, from the file's report and its verdict.

#include "FileReport.h"
#include "FileVerdict.h"

#include <string>

// A path that is not valid UTF-8 shows U+FFFD for each byte that cannot start a character and for
// each character cut short.
std::string ReportJson(const TFileReport& report, TVerdictKind verdict);
