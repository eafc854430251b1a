#include "HelpText.h"

#include "StampFields.h"
#include "VersionStamp.h"

#include <string_view>

namespace {

constexpr size_t LineWidth = 79;
// Where the texts of option, command and exit-status lines begin.
constexpr size_t TermColumn = 2;
constexpr size_t TextColumn = 24;

// The words of text on lines of at most LineWidth characters: the first line continues a line
// already at column `at`, the others begin at column `indent`.
std::string Wrapped(std::string_view text, size_t at, size_t indent) {
    // Takes one word at a time and breaks before a word that would pass the limit. The column is
    // counted in bytes, which equals the width on screen only for ASCII text.
    std::string wrapped;
    size_t column = at;
    // True at the start even when `at` is not 0: the first word directly follows what the caller
    // has already written, with no space and no break before it.
    bool lineEmpty = true;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The last word needs its own case: npos + 1 is 0, so substr would return the same text
        // again and the loop would not end.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the space before the word. At column 70 a word of 8 still fits (79), one of 9
        // makes 80 and moves to the next line. A word longer than a line is not split; it overruns
        // on a line of its own.
        if (!lineEmpty && column + 1 + word.size() > LineWidth) {
            wrapped += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        lineEmpty = false;
    }
    // Even an empty text gives a newline, so callers can append the next block without checking.
    return wrapped + "\n";
}

std::string Paragraph(std::string_view text) {
    return Wrapped(text, 0, 0);
}

// A paragraph within a section, indented under its heading, and apart from the one before.
std::string SectionParagraph(std::string_view text, bool first = true) {
    // The two spaces written here are the column 2 passed as `at`; if one changes, so must the
    // other. With first false a blank line goes before the paragraph.
    return std::string(first ? "" : "\n") + "  " + Wrapped(text, 2, 2);
}

// "  TERM                  text that wraps below itself"; a term too long for its column gets
// a line of its own.
std::string Entry(std::string_view term, std::string_view text) {
    std::string entry = std::string(TermColumn, ' ') + std::string(term);
    // At least two spaces must part term and text, so a term may have up to 20 characters.
    // "--pe-checksum" makes 2 + 13 = 15 and is padded with 9 spaces; "--expect VERSION,
    // --expect=VERSION" has 34 characters and gets its own line.
    if (entry.size() + 2 > TextColumn) {
        entry += "\n" + std::string(TextColumn, ' ');
    } else {
        entry += std::string(TextColumn - entry.size(), ' ');
    }
    // Both branches end exactly at TextColumn, as Wrapped is told here.
    return entry + Wrapped(text, TextColumn, TextColumn);
}

// The leading newline gives a blank line only if the text before has ended its own line.
std::string Heading(std::string_view title) {
    return "\n" + std::string(title) + ":\n";
}

std::string OptionTerm(const TOptionSpec& option) {
    std::string term = option.ShortName.empty() ? "" : std::string(option.ShortName) + ", ";
    term += option.Name;
    if (!option.Value.empty()) {
        const std::string value(option.Value);
        term += " " + value + ", " + std::string(option.Name) + "=" + value;
    }
    return term;
}

// "(show, set) " before an option's text in the program's help: the commands that take it.
std::string TakenBy(const TOptionSpec& option) {
    std::string commands;
    for (const TCommandSpec& command : AllCommands()) {
        if (command.Takes(option.Option)) {
            commands += commands.empty() ? "" : ", ";
            commands += command.Name;
        }
    }
    return commands.empty() ? "" : "(" + commands + ") ";
}

constexpr std::string_view EndOfOptionsHelp =
    "end the options: every later argument is an operand, even one that starts with '-' or is "
    "another '--'";

// A std::string, so that literals can be added to it with +. It is set up at start-up, unlike the
// constexpr texts, so the help must not be asked for from another file's static initialiser.
const std::string Program = ProgramName;

std::string Usage(const TCommandSpec& command) {
    return Program + " " + std::string(command.Synopsis) + "\n";
}

// The command with its FILEs from a list instead.
std::string ListUsage(const TCommandSpec& command) {
    return Program + " " + std::string(command.Name) + " [OPTION]... " +
           (command.TakesVersion ? "VERSION " : "") + "--files0-from=LIST\n";
}

// The ranges come from the functions that also word the parser's refusal, but the digit counts and
// the samples 12.34.5 and 3.07b are fixed text to be kept in step by hand.
std::string VersionSection() {
    return Heading("VERSION") +
           Entry("V.MM.m", "a " + ReleaseForm() + ": vendor " + SelectorRangeText(seReleaseVendor) +
                               " without a leading zero, major two digits, minor one digit, as "
                               "in 12.34.5") +
           Entry("M.MMb", "a " + BetaForm() +
                              ": major one digit, minor two digits and a lower-case b, as in "
                              "3.07b") +
           SectionParagraph(
               "No other form is taken, nor spaces or signs around it; a VERSION refused is "
               "a usage error, told before any file is touched.");
}

std::string OperandSection() {
    return Heading("Operands") +
           SectionParagraph(
               "Options may stand before or after the operands (VERSION and the FILEs), "
               "but after the command. Every argument that does not start with '-' is an "
               "operand, whatever it is called ('-', 'set', '/clients/game.exe'); a FILE "
               "whose name starts with '-' goes after '--'. Each FILE is used exactly as "
               "given, and only regular files are read or written: a directory, FIFO, socket "
               "or device fails at once, without waiting on it.") +
           SectionParagraph(
               "With --files0-from=LIST the FILEs come from LIST instead ('-': standard input), "
               "none from the operands: names each ended by a NUL byte, as find -print0 writes "
               "them, so that any byte but NUL may be part of a name. Each is worked on as soon "
               "as it is read, with the rules, output and exit status it would get as an "
               "operand, however long the list. A name longer than a path can be is told by its "
               "place in the list and skipped (status 3); a list that cannot be read fails with "
               "status 3 after the FILEs read before; an empty list does nothing (status 0).",
               false);
}

// ownText is the Lock text of one command, or those of the whole table joined by spaces; the
// second paragraph holds for any writer and is the same in both helps.
std::string LockSection(std::string_view ownText) {
    return Heading("Writers' lock") + SectionParagraph(ownText) +
           SectionParagraph(
               "The lock lies on one byte far past the end of any file, so other programs' "
               "reads, writes and locks of the file's own bytes never wait for it, nor it "
               "for them. It keeps only writers of this tool apart: it cannot stop a "
               "program that ignores it from changing the file, or cutting it short, "
               "during a write.",
               false);
}

std::string ImageSection() {
    return Heading("Windows executables") +
           SectionParagraph(
               "A client for Windows is a PE image. A signature covers the stamp's bytes, so "
               "set and bump void it: they still write, and warn on standard error that the "
               "file must be signed again. Stamp first, then sign. Any changed byte also makes "
               "the CheckSum of the PE header stale, where one is set, unless it is written "
               "anew (--pe-checksum). show adds '; signed' to the line of a signed FILE and "
               "tells, with --json, whether the CheckSum is none (0), valid or stale.") +
           SectionParagraph("Beside the stamp only the headers are read, unless a CheckSum is "
                            "set or written anew (--pe-checksum): then the whole file, once.",
                            false);
}

// jsonFields ends the sentence begun here, so it must read on from "with the fields" and bring its
// own full stop. A command's help passes the field list itself; the program's help passes "of its
// command. show: path, ...".
std::string OutputSection(std::string_view jsonFields) {
    return Heading("Output") +
           SectionParagraph(
               "One line for each FILE, in the order given: on standard output for a FILE "
               "that worked, on standard error as 'talmoor-stamp: FILE: MESSAGE' for one "
               "that failed or was left alone. A FILE whose name holds a control character "
               "is quoted for the shell. With --json each FILE also gets one JSON object on "
               "standard output, with the fields " +
               std::string(jsonFields));
}

// Only the statuses that mean the same for every command stand here. 0 and 1 differ by command, so
// the callers put them before this text from Success and Disappointed.
std::string SharedExitStatuses() {
    return Entry("2", "a usage error: an unknown command or option, a flag given a value, a "
                      "missing or refused operand; no file was touched") +
           Entry("3", "a FILE failed (it cannot be opened, is too short, or a write failed), or "
                      "standard output could not be written") +
           SectionParagraph("With several FILEs the highest status wins.");
}

// The command line is not wrapped, so that it can be copied as it stands; only its meaning is, at
// column 6.
std::string ExampleLines(const TCommandSpec& command) {
    std::string lines;
    for (const TExample& example : command.Examples) {
        lines +=
            "  $ " + std::string(example.Command) + "\n      " + Wrapped(example.Meaning, 6, 6);
    }
    return lines;
}

// Each command's part of a text that tells all of them, in the commands' order.
template <typename TPart> std::string EveryCommand(std::string_view separator, TPart part) {
    std::string joined;
    for (const TCommandSpec& command : AllCommands()) {
        joined += (joined.empty() ? std::string() : std::string(separator)) + part(command);
    }
    return joined;
}

// "set: every FILE was written": a command's own part of a text that tells all of them.
std::string Named(const TCommandSpec& command, std::string_view text) {
    return std::string(command.Name) + ": " + std::string(text);
}

} // namespace

std::string ProgramHelp() {
    std::string help;
    for (const TCommandSpec& command : AllCommands()) {
        help += (help.empty() ? "Usage: " : "  or:  ") + Usage(command);
    }
    for (const TCommandSpec& command : AllCommands()) {
        help += "  or:  " + ListUsage(command);
    }
    help += "  or:  " + Program + " --help | --version\n";
    help += Paragraph("Read and write the version stamp of Talmoor client executables: a version "
                      "number at byte " +
                      std::to_string(VersionFieldOffset) + " and, at byte " +
                      std::to_string(CheckFieldOffset) +
                      ", its check value (minus twice the version). '" + Program +
                      " COMMAND --help' tells more of a command.");
    help += Heading("Commands");
    for (const TCommandSpec& command : AllCommands()) {
        help += Entry(command.Name, command.Summary);
    }
    help += Heading("Options");
    for (const TOptionSpec& option : AllOptions()) {
        const std::string takenBy = option.Option == opHelp ? "" : TakenBy(option);
        help += Entry(OptionTerm(option), takenBy + std::string(option.Help));
    }
    help += Entry("--", EndOfOptionsHelp);
    help += VersionSection() + OperandSection();
    help += ImageSection();
    help +=
        LockSection(EveryCommand(" ", [](const TCommandSpec& command) { return command.Lock(); }));
    help += OutputSection("of its command. " + EveryCommand(" ", [](const TCommandSpec& command) {
                              return Named(command, command.JsonFields);
                          }));
    help += Heading("Exit status") +
            Entry("0", EveryCommand("; ",
                                    [](const TCommandSpec& command) {
                                        return Named(command, command.Success);
                                    })) +
            Entry("1", EveryCommand("; ",
                                    [](const TCommandSpec& command) {
                                        return Named(command, command.Disappointed);
                                    })) +
            SharedExitStatuses();
    help += Heading("Examples");
    for (const TCommandSpec& command : AllCommands()) {
        help += ExampleLines(command);
    }
    return help;
}

std::string CommandHelp(const TCommandSpec& command) {
    std::string help = "Usage: " + Usage(command) + Paragraph(command.Description);
    help += Heading("Options");
    for (const TOptionSpec& option : AllOptions()) {
        if (command.Takes(option.Option)) {
            help += Entry(OptionTerm(option), option.Help);
        }
    }
    help += Entry("--", EndOfOptionsHelp);
    if (command.TakesVersion || command.Takes(opExpect)) {
        help += VersionSection();
    }
    help += OperandSection() + ImageSection() + LockSection(command.Lock());
    help += OutputSection(std::string(command.JsonFields));
    help += Heading("Exit status") + Entry("0", command.Success) +
            Entry("1", command.Disappointed) + SharedExitStatuses();
    return help + Heading("Examples") + ExampleLines(command);
}

std::string VersionAnswer() {
    return Program + " " + TALMOOR_STAMP_VERSION + "\n";
}
