#pragma once
// The texts of --help and --version, made from the command and option tables. They follow the
// usual layout of a command-line tool's help (a "Usage:" line, option lines that start with the
// option, sections headed "Exit status:", "Examples:" and so on), from which a manual page can be
// generated.

#include "CommandGrammar.h"

#include <string>

std::string ProgramHelp();
std::string CommandHelp(const TCommandSpec& command);
std::string VersionAnswer();
