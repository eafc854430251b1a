#pragma once
// What one run of talmoor-stamp was asked to do, once its arguments are understood.

#include <cstdint>
#include <filesystem>
#include <vector>

constexpr const char* ProgramName = "talmoor-stamp";

enum TCommand { cmShow, cmSet };

// The exit statuses; with several files the highest one wins.
enum TExitStatus {
    esOk = 0,
    esInconsistent = 1,
    esUsage = 2,
    esFailed = 3,
};

struct TStampRequest {
    TCommand Command = cmShow;
    bool Json = false;
    bool DryRun = false;
    int32_t Version = 0; // set only
    std::vector<std::filesystem::path> Files;
};
