#pragma once
// Runs the built talmoor-stamp as a real child process and collects what it says.

#include "ChildProcess.h"

#include <filesystem>
#include <string>
#include <vector>

// The program under test, as built.
std::filesystem::path ToolProgram();

TChildRun RunTool(const std::vector<std::string>& arguments, const TChildSetup& setup = {});
