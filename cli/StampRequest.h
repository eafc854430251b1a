#pragma once
// What one run of talmoor-stamp was asked to do, once its arguments are understood.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

constexpr const char* ProgramName = "talmoor-stamp";

enum TCommand { cmShow, cmSet, cmBump };

// The exit statuses; with several files the highest one wins.
enum TExitStatus {
    esOk = 0,
    esInconsistent = 1, // also: not the expected version, or a stamp set or bump left alone
    esUsage = 2,
    esFailed = 3,
};

struct TStampRequest {
    TCommand Command = cmShow;
    bool Json = false;
    bool DryRun = false;             // set and bump
    bool Force = false;              // set only: overwrite a stamp that does not add up
    bool PeChecksum = false;         // set and bump: write a PE image's CheckSum anew
    int32_t Version = 0;             // set only
    std::optional<int32_t> Expected; // show only: the version every file must hold
    // Each FILE as given, a view of the argument list, which outlives the run: a batch of many
    // files holds their names once.
    std::vector<std::string_view> Files;
    // --files0-from: the list the FILEs are read from instead ("-" for standard input), a view of
    // the argument list too.
    std::optional<std::string_view> FileList;
};
