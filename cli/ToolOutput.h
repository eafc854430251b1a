#pragma once
// Everything talmoor-stamp says goes through here: reports and help to standard output, failures
// and usage errors to standard error. One place, so that how text reaches a console is decided
// once for every message.

#include <string_view>

// Whole lines for standard output; buffered, written out by OutputWritten at the latest, and only
// ever as whole lines: a tool that ends while they wait loses lines, never part of one.
void WriteToOutput(std::string_view text);
// Lines for standard error, written at once, so that they keep their place among the reports.
void WriteToErrors(std::string_view text);
// Writes out what is buffered for standard output; false when any of it could not be written.
bool OutputWritten();
// OutputWritten, for a signal hold's end: what is owed the reader before a signal ends the tool.
void WriteOutOutput();
