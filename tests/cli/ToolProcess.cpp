/*
 * Supplies one program path, both for direct runs and for those under strace.
 */
#include "ToolProcess.h"

std::filesystem::path ToolProgram() {
    return TALMOOR_STAMP_PROGRAM;
}

TChildRun RunTool(const std::vector<std::string>& arguments, const TChildSetup& setup) {
    return RunChildProgram(ToolProgram(), arguments, setup);
}
