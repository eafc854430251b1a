#pragma once
// Turns the arguments into a request, or into the answer to --help, --version or a usage error.
// One pass from left to right, nothing reordered: the first argument that cannot be taken is the
// one a usage error names.

#include "StampRequest.h"

#include <optional>
#include <span>
#include <string>

struct TParsedCommandLine {
    std::optional<TStampRequest> Request;
    // Without a request: the help or version for standard output (esOk), or the usage error for
    // standard error (esUsage), in whole lines.
    std::string Answer;
    TExitStatus ExitStatus = esOk;
};

// The arguments follow the program name (UTF-8 on Windows); they and the span of pointers to them
// outlive the request, whose FILEs are found in them.
TParsedCommandLine ParseCommandLine(std::span<const char* const> arguments);
