#pragma once
// Puts the operands (VERSION, FILE) after a single "--", so that the parser reads each of them as
// an operand whatever it looks like and wherever it stood.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

struct TOrderedArguments {
    std::vector<std::string> Arguments;
    // A flag given a value ("--dry-run=0"): a usage error, never taken as the flag or its opposite.
    std::optional<std::string> FlagWithValue;
};

// The first argument that does not look like an option names the command; every later one, and
// everything after the first "--", is an operand. The options and their values keep their order.
TOrderedArguments OperandsLast(const CLI::App& app, const std::vector<std::string>& arguments);
