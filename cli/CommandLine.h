#pragma once
// Turns the arguments into a request, or answers --help, --version and usage errors itself.

#include "StampRequest.h"

#include <optional>
#include <string>
#include <vector>

struct TParsedCommandLine {
    std::optional<TStampRequest> Request;
    // Without a request: esOk after --help or --version, esUsage after a usage error.
    TExitStatus ExitStatus = esOk;
};

// The arguments follow the program name; on Windows they are UTF-8.
TParsedCommandLine ParseCommandLine(std::vector<std::string> arguments);
