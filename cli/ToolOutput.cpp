#include "ToolOutput.h"

#include <iostream>

void WriteToOutput(std::string_view text) {
    std::cout << text;
}

// Standard error is tied to standard output, which is written out first: a failure's line never
// overtakes the reports before it.
void WriteToErrors(std::string_view text) {
    std::cerr << text << std::flush;
}

bool OutputWritten() {
    std::cout.flush();
    return static_cast<bool>(std::cout);
}
