#include "LineSafeName.h"

#include <cstdio>

namespace {

// The UTF-8 lead byte of U+0080 to U+00BF; the C1 controls are U+0080 to U+009F.
constexpr unsigned char C1Lead = 0xC2;

// The length of the control character that starts at index: 1 for C0 and DEL, 2 for C1, 0 for none.
size_t ControlLength(std::string_view name, size_t index) {
    const auto byte = static_cast<unsigned char>(name[index]);
    if (byte < 0x20 || byte == 0x7F) {
        return 1;
    }
    const bool c1 = byte == C1Lead && index + 1 < name.size() &&
                    static_cast<unsigned char>(name[index + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[index + 1]) <= 0x9F;
    return c1 ? 2 : 0;
}

bool HoldsControl(std::string_view name) {
    for (size_t index = 0; index < name.size(); ++index) {
        if (ControlLength(name, index) > 0) {
            return true;
        }
    }
    return false;
}

// $'\n' for the controls C writes with a letter, $'\ooo' for the others, one per byte.
std::string AnsiCQuoted(std::string_view bytes) {
    static constexpr std::string_view Lettered = "\a\b\t\n\v\f\r";
    static constexpr std::string_view Letters = "abtnvfr";
    std::string quoted = "$'";
    for (const char byte : bytes) {
        const size_t lettered = Lettered.find(byte);
        if (lettered != std::string_view::npos) {
            quoted += {'\\', Letters[lettered]};
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(byte));
            quoted += octal;
        }
    }
    return quoted + "'";
}

// A run without control characters in single quotes; a single quote within it as \'.
std::string SingleQuoted(std::string_view run) {
    std::string quoted;
    bool open = false;
    for (const char character : run) {
        if (character == '\'') {
            quoted += open ? "'\\'" : "\\'";
            open = false;
            continue;
        }
        if (!open) {
            quoted += '\'';
            open = true;
        }
        quoted += character;
    }
    return open ? quoted + "'" : quoted;
}

// The length of the run of control characters that starts at index.
size_t ControlRunLength(std::string_view name, size_t index) {
    size_t end = index;
    while (end < name.size() && ControlLength(name, end) > 0) {
        end += ControlLength(name, end);
    }
    return end - index;
}

} // namespace

std::string LineSafeName(std::string_view name) {
    if (!HoldsControl(name)) {
        return std::string(name);
    }
    std::string quoted;
    size_t runStart = 0;
    for (size_t index = 0; index < name.size();) {
        const size_t controls = ControlRunLength(name, index);
        if (controls == 0) {
            ++index;
            continue;
        }
        quoted += SingleQuoted(name.substr(runStart, index - runStart));
        quoted += AnsiCQuoted(name.substr(index, controls));
        index += controls;
        runStart = index;
    }
    return quoted + SingleQuoted(name.substr(runStart));
}

std::string QuotedArgument(std::string_view argument) {
    if (argument.empty()) {
        return "''";
    }
    return HoldsControl(argument) ? LineSafeName(argument) : SingleQuoted(argument);
}
