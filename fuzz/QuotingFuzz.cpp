// The quoting writers on any name: a line never holds a control character; a name without one
// stays as it is; and what is quoted reads back, as a POSIX shell reads it, as the very bytes of
// the name.
//
// Input: the name.

#include "FuzzCheck.h"
#include "LineSafeName.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// C0, DEL, and C1 as UTF-8 writes it.
bool HoldsControl(std::string_view text) {
    for (size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        const bool c1 = byte == 0xC2 && index + 1 < text.size() &&
                        static_cast<unsigned char>(text[index + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[index + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            return true;
        }
    }
    return false;
}

// One escape of $'...' at index (after its backslash): the byte it stands for.
std::optional<char> AnsiCEscape(std::string_view quoted, size_t& index) {
    static constexpr std::string_view Letters = "abtnvfr";
    static constexpr std::string_view Lettered = "\a\b\t\n\v\f\r";
    if (index >= quoted.size()) {
        return std::nullopt;
    }
    if (const size_t letter = Letters.find(quoted[index]); letter != std::string_view::npos) {
        ++index;
        return Lettered[letter];
    }
    unsigned value = 0;
    size_t digits = 0;
    for (; digits < 3 && index < quoted.size() && quoted[index] >= '0' && quoted[index] <= '7';
         ++digits, ++index) {
        value = value * 8 + static_cast<unsigned>(quoted[index] - '0');
    }
    return digits == 0 ? std::nullopt : std::optional<char>(static_cast<char>(value));
}

// The word a POSIX shell (with $'...', as bash, zsh and ksh read it) makes of the quoted text, for
// the forms the writers use: '...', \', $'...'. Nothing for any other text.
std::optional<std::string> ShellWord(std::string_view quoted) {
    std::string word;
    for (size_t index = 0; index < quoted.size();) {
        if (quoted[index] == '\'') {
            const size_t end = quoted.find('\'', index + 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            word += quoted.substr(index + 1, end - index - 1);
            index = end + 1;
        } else if (quoted.substr(index, 2) == "\\'") {
            word += '\'';
            index += 2;
        } else if (quoted.substr(index, 2) == "$'") {
            for (index += 2; index < quoted.size() && quoted[index] != '\'';) {
                if (quoted[index] != '\\') {
                    return std::nullopt; // the writer escapes every byte in $'...'
                }
                ++index;
                const std::optional<char> byte = AnsiCEscape(quoted, index);
                if (!byte) {
                    return std::nullopt;
                }
                word += *byte;
            }
            if (index >= quoted.size()) {
                return std::nullopt;
            }
            ++index;
        } else {
            return std::nullopt;
        }
    }
    return word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string line = LineSafeName(name);
    Require(!HoldsControl(line), "a line-safe name holds no control character");
    if (!HoldsControl(name)) {
        Require(line == name, "a name without control characters stays as it is");
    } else {
        Require(ShellWord(line) == name, "a quoted name reads back as its bytes");
    }
    const std::string argument = QuotedArgument(name);
    Require(!HoldsControl(argument), "a quoted argument holds no control character");
    Require(ShellWord(argument) == name, "a quoted argument reads back as its bytes");
    return 0;
}
