#include "CommandGrammar.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr unsigned Bit(TOption option) {
    return 1u << option;
}

constexpr TOptionSpec Options[] = {
    {opJson, "--json", "", false,
     "one JSON object per FILE per line on standard output, for every FILE, failed or not"},
    {opExpect, "--expect", "", true,
     "exit 1 unless every FILE holds VERSION in a consistent stamp"},
    {opDryRun, "--dry-run", "", false,
     "open each FILE for writing as set does and tell the offsets and bytes it would write, "
     "writing nothing: a FILE that set would refuse fails the same way"},
    {opForce, "--force", "", false,
     "also overwrite a stamp whose check value does not match its version"},
    {opHelp, "--help", "-h", false,
     "show this help and exit; after a command, that command's help"},
    {opVersion, "--version", "", false, "show the program's version and exit"},
};

constexpr TExample ShowExamples[] = {
    {"talmoor-stamp show game.exe", "Tell the stamp of game.exe."},
    {"talmoor-stamp show --expect 12.34.5 --json build/*.exe",
     "A release gate: exit 0 only when every client holds release 12.34.5 in a consistent "
     "stamp, with one JSON object per client."},
};

constexpr TExample SetExamples[] = {
    {"talmoor-stamp set 12.34.5 game.exe", "Write release 12.34.5 into game.exe."},
    {"talmoor-stamp set --dry-run 3.07b game.exe",
     "Tell the bytes that writing beta 3.07b would change, and check that game.exe could be "
     "written."},
    {"talmoor-stamp set 1.00.0 -- -odd.exe", "Write a file whose name starts with '-'."},
};

constexpr TCommandSpec Commands[] = {
    {cmShow, "show", false, Bit(opJson) | Bit(opExpect) | Bit(opHelp),
     "show [--json] [--expect VERSION] FILE...",
     "tell each FILE's version stamp and whether it is consistent",
     "Read the stamp of each FILE and tell its version as the window shows it, its kind, the two "
     "stored values and whether they are consistent; with --expect, also whether it is the "
     "VERSION expected.",
     "show waits for a writer of this tool (set, or Save in the window) that holds a FILE, up to "
     "5 seconds, and then reads it, so it never reports half of a write; a FILE still held after "
     "that fails with status 3. show itself locks none of the file's bytes and holds up no other "
     "program.",
     "path, outcome, version, check, consistent, kind, text, message and reason; with --expect "
     "also expected and matches_expected.",
     "every FILE was read and is consistent (with --expect: holds VERSION)",
     "a stamp was read but is inconsistent, or is not the VERSION expected", ShowExamples},
    {cmSet, "set", true, Bit(opJson) | Bit(opDryRun) | Bit(opForce) | Bit(opHelp),
     "set [--dry-run] [--force] [--json] VERSION FILE...",
     "write VERSION and its check value into each FILE",
     "Write VERSION and its check value into each FILE: the eight stamp bytes and nothing else, "
     "then flush the file to storage; the file keeps its length. A FILE whose old stamp is "
     "inconsistent is left alone unless --force is given.",
     "set holds this tool's writers' lock on a FILE from reading its old stamp to flushing the "
     "new one. Another writer of this tool waits for it up to 5 seconds and then fails with "
     "status 3, touching nothing, and the message \"Could not open game.exe file. (Another "
     "writer of this tool holds the file)\".",
     "path, outcome, version, check, consistent, kind and text of the new stamp, message, "
     "reason, dry_run, old (the stamp found, in show's fields) and writes (each field's offset "
     "and bytes).",
     "every FILE was written (with --dry-run: could be written)",
     "an inconsistent stamp was left alone (without --force)", SetExamples},
};

} // namespace

std::span<const TOptionSpec> AllOptions() {
    return Options;
}

std::span<const TCommandSpec> AllCommands() {
    return Commands;
}

const TOptionSpec* OptionNamed(std::string_view name) {
    const auto named = std::find_if(std::begin(Options), std::end(Options), [&](const auto& spec) {
        return spec.Name == name || (!spec.ShortName.empty() && spec.ShortName == name);
    });
    return named == std::end(Options) ? nullptr : named;
}

const TCommandSpec* CommandNamed(std::string_view name) {
    const auto named = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const auto& spec) { return spec.Name == name; });
    return named == std::end(Commands) ? nullptr : named;
}

std::string CommandList() {
    std::string list;
    for (size_t index = 0; index < std::size(Commands); ++index) {
        if (index > 0) {
            list += index + 1 == std::size(Commands) ? " and " : ", ";
        }
        list += Commands[index].Name;
    }
    return list;
}
