#pragma once
// Runs the built talmoor-stamp as a real child process and collects what it says.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TToolRun {
    int ExitStatus = -1; // 128 + signal when killed; -1 when it had to be stopped
    bool TimedOut = false;
    std::string Out;
    std::string Err;
};

// Runs in the child between fork and exec, after its output was connected: drop privileges,
// lower limits, redirect. Returning false ends the child with status 125.
using TChildSetup = std::function<bool()>;

// The program under test, as built.
std::filesystem::path ToolProgram();

// Runs the program with these arguments and no input. A child that runs longer than a generous
// limit is killed, so a hang fails the test instead of stalling it.
TToolRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const TChildSetup& setup = {});
TToolRun RunTool(const std::vector<std::string>& arguments, const TChildSetup& setup = {});

// For the child: switch to an unprivileged user, for whom file modes count even in CI as root.
bool DropPrivileges();
