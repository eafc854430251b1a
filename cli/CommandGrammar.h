#pragma once
// The words talmoor-stamp understands: its commands, their options and their operands, with the
// texts that explain them. The parser and the help are both made from these tables, so a command
// or an option added here is parsed and explained alike.

#include "StampRequest.h"

#include <span>
#include <string>
#include <string_view>

enum TOption { opJson, opExpect, opDryRun, opForce, opPeChecksum, opFilesFrom, opHelp, opVersion };

struct TOptionSpec {
    TOption Option;
    std::string_view Name;      // "--json"
    std::string_view ShortName; // "-h", or empty
    // What the option's value is called ("--expect VERSION" or "--expect=VERSION"); empty for a
    // flag.
    std::string_view Value;
    std::string_view Help;
};

struct TExample {
    std::string_view Command;
    std::string_view Meaning;
};

struct TCommandSpec {
    TCommand Command;
    std::string_view Name;
    bool TakesVersion; // a VERSION before the FILEs
    unsigned Options;  // a bit for each TOption the command takes
    std::string_view Synopsis;
    std::string_view Summary;
    std::string_view Description;
    std::string (*Lock)();         // how the command meets the writers' lock
    std::string_view JsonFields;   // the fields of its --json objects
    std::string_view Success;      // what exit status 0 says
    std::string_view Disappointed; // what exit status 1 says
    std::span<const TExample> Examples;

    bool Takes(TOption option) const { return (Options & (1u << option)) != 0; }
};

std::span<const TOptionSpec> AllOptions();
std::span<const TCommandSpec> AllCommands();

// The option named "--json", "-h" and so on, or null.
const TOptionSpec* OptionNamed(std::string_view name);
// The command named "show", "set" and so on (exactly so), or null.
const TCommandSpec* CommandNamed(std::string_view name);
// "show, set and bump", as messages and the help name the commands.
std::string CommandList();

// The forms a VERSION takes, as the help and a refusal name them, with the versions the
// selectors show: "release V.MM.m (1.00.0 to 99.99.9)", "beta M.MMb (0.00b to 9.99b)".
std::string ReleaseForm();
std::string BetaForm();
