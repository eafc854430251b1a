#pragma once
// Everything talmoor-stamp says goes through here: reports and help to standard output, failures
// and usage errors to standard error. One place, so that how text reaches a console is decided
// once for every message.

#include <string_view>

// Lines for standard output; buffered, written out by OutputWritten at the latest.
void WriteToOutput(std::string_view text);
// Lines for standard error, written at once, so that they keep their place among the reports.
void WriteToErrors(std::string_view text);
// Writes out what is buffered for standard output; false when any of it could not be written.
bool OutputWritten();
