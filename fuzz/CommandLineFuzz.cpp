// The command-line parser on any arguments: it always gives a request, or an answer in whole
// lines with the status that goes with it, and a request names its files one way: FILEs or a
// list of them, each an argument (or the part of one after "=") as given.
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
    const TStampRequest& request = *parsed.Request;
    Require(request.Files.empty() != !request.FileList, "a request names FILEs or a list, not both");
    for (const std::string_view file : request.Files) {
        const bool given = std::any_of(pointers.begin(), pointers.end(), [&](const char* argument) {
            return file.data() == argument &&
                   file.size() == std::char_traits<char>::length(argument);
        });
        Require(given, "every FILE is one of the arguments, as given");
    }
    if (request.FileList) {
        const std::string_view list = *request.FileList;
        const bool ends = std::any_of(pointers.begin(), pointers.end(), [&](const char* argument) {
            const std::string_view whole(argument);
            return list.data() >= whole.data() && list.data() + list.size() == whole.end();
        });
        Require(ends, "the list's name ends an argument, as given");
    }
    return 0;
}
