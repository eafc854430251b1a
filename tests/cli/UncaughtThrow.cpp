// A program with talmoor-stamp's output and its handler for an exception that nothing catches:
// it writes a report line, then throws what its argument names and lets it go.

#include "ToolOutput.h"

#include <stdexcept>
#include <string_view>

int main(int argc, char** argv) {
    WriteToOutput("game.exe: a report written before the fault\n");
    if (argc > 1 && std::string_view(argv[1]) == "number") {
        throw 42;
    }
    throw std::runtime_error("the list of names could not be held");
}
