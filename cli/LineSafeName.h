#pragma once
// A file name as a text line shows it: one name, one line, whatever characters it holds.

#include <string>
#include <string_view>

// A name without control characters stays as it is, byte for byte. One with a newline, a tab or
// another control character (C0, DEL, or C1 written in UTF-8) is quoted as a POSIX shell reads it
// back, in the style of `ls --quoting-style=shell-escape`: runs of other characters in single
// quotes, each control character as $'\n', $'\t' or $'\ooo' (octal), a single quote as \'.
// "a<newline>b" becomes 'a'$'\n''b'.
std::string LineSafeName(std::string_view name);

// An argument as a message echoes it: always quoted, so that where it begins and ends shows even
// when it is empty or holds spaces. Without control characters in single quotes ('a b', a single
// quote within as \'); with them as LineSafeName quotes it.
std::string QuotedArgument(std::string_view argument);
