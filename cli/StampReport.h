#pragma once
// How the outcome for one file is told to people: a line of text, on standard output for a file
// done, on standard error for one that failed or was left alone. ReportJson.h tells it to
// programs.

#include "FileReport.h"
#include "FileVerdict.h"

#include <string>

// "talmoor-stamp: PATH: warning: WARNING", a line of standard error for one of Warnings.
std::string WarningText(const TFileReport& report, const std::string& warning);

// The line on standard output for a file done (vkDone).
std::string ReportText(const TFileReport& report);
// The line on standard error for any other verdict: "talmoor-stamp: PATH: MESSAGE (REASON)".
std::string FailureText(const TFileReport& report, TVerdictKind verdict);
