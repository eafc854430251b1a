#pragma once
// Runs the built talmoor-stamp as a real child process and collects what it says.

#include "ChildProcess.h"

#include <filesystem>
#include <string>
#include <vector>

struct TToolRun {
    int ExitStatus = -1; // 128 + signal when killed; -1 when it had to be stopped
    bool TimedOut = false;
    std::string Out;
    std::string Err;
};

// The program under test, as built.
std::filesystem::path ToolProgram();

// Runs the program with these arguments and no input. A child that runs longer than a generous
// limit is killed, so a hang fails the test instead of stalling it.
TToolRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const TChildSetup& setup = {});
TToolRun RunTool(const std::vector<std::string>& arguments, const TChildSetup& setup = {});
