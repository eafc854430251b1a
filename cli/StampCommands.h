#pragma once
// Runs talmoor-stamp: understands the arguments, works on each file in turn and reports it.

#include <span>

// The arguments follow the program name (UTF-8 on Windows); gives the exit status.
int RunStampTool(std::span<const char* const> arguments);
