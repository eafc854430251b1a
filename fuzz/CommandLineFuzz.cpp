// The command-line parser on any arguments: it always gives a request, or an answer in whole
// lines with the status that goes with it, and a request's FILEs are arguments as given.
//
// Input: the arguments, each ended by a NUL byte (the last one by the input's end).

#include "CommandLine.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    const char* bytes = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start <= size;) {
        const auto end = static_cast<size_t>(std::find(bytes + start, bytes + size, '\0') - bytes);
        arguments.emplace_back(bytes + start, end - start);
        start = end + 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    const TParsedCommandLine parsed = ParseCommandLine(pointers);
    if (!parsed.Request) {
        Require(parsed.ExitStatus == esOk || parsed.ExitStatus == esUsage,
                "an answer is help or a usage error");
        Require(!parsed.Answer.empty() && parsed.Answer.back() == '\n', "an answer is whole lines");
        return 0;
    }
    Require(parsed.Answer.empty(), "a request comes without an answer");
    Require(!parsed.Request->Files.empty(), "a request names a FILE");
    for (const std::string_view file : parsed.Request->Files) {
        const bool given = std::any_of(pointers.begin(), pointers.end(), [&](const char* argument) {
            return file.data() == argument &&
                   file.size() == std::char_traits<char>::length(argument);
        });
        Require(given, "every FILE is one of the arguments, as given");
    }
    return 0;
}
