#include "CommandGrammar.h"

#include "FileReport.h"
#include "LockWait.h"
#include "StampError.h"
#include "VersionStamp.h"

#include <algorithm>
#include <iterator>

namespace {

// The enumerator's value is the shift: opJson is 0 and gives 1, opExpect gives 2, opHelp is 5 and
// gives 32, so show's mask is 1 + 2 + 32 = 35. TCommandSpec::Takes must shift in the same way, and
// TOption must not outgrow the bits of an unsigned.
constexpr unsigned Bit(TOption option) {
    return 1u << option;
}

constexpr TOptionSpec Options[] = {
    {opJson, "--json", "", "",
     "one JSON object per FILE per line on standard output, for every FILE, failed or not"},
    {opExpect, "--expect", "", "VERSION",
     "exit 1 unless every FILE holds VERSION in a consistent stamp"},
    {opDryRun, "--dry-run", "", "",
     "open each FILE for writing as set does and tell the offsets and bytes it would write, "
     "writing nothing: a FILE that set would refuse fails the same way"},
    {opForce, "--force", "", "",
     "also overwrite a stamp whose check value does not match its version"},
    {opPeChecksum, "--pe-checksum", "", "",
     "where FILE is a PE image, also write its CheckSum anew for the file as the new stamp "
     "leaves it, under the same lock, once the stamp is whole"},
    {opFilesFrom, "--files0-from", "", "LIST",
     "take the FILEs from LIST, '-' for standard input: names each ended by a NUL byte (the last "
     "one may go without), as find -print0 writes them, worked through as they are read; FILE "
     "operands cannot be combined with it"},
    {opHelp, "--help", "-h", "", "show this help and exit; after a command, that command's help"},
    {opVersion, "--version", "", "", "show the program's version and exit"},
};

constexpr TExample ShowExamples[] = {
    {"talmoor-stamp show game.exe", "Tell the stamp of game.exe."},
    {"talmoor-stamp show --expect 12.34.5 --json build/*.exe",
     "A release gate: exit 0 only when every client holds release 12.34.5 in a consistent "
     "stamp, with one JSON object per client."},
    {"find clients -name '*.exe' -print0 | talmoor-stamp show --files0-from=-",
     "Tell the stamp of every client under clients, however many there are, in one run."},
};

// The last example needs its "--": without it the parser would look up -odd.exe as an option and
// refuse it.
constexpr TExample SetExamples[] = {
    {"talmoor-stamp set 12.34.5 game.exe", "Write release 12.34.5 into game.exe."},
    {"talmoor-stamp set --dry-run 3.07b game.exe",
     "Tell the bytes that writing beta 3.07b would change, and check that game.exe could be "
     "written."},
    {"talmoor-stamp set 1.00.0 -- -odd.exe", "Write a file whose name starts with '-'."},
};

constexpr TExample BumpExamples[] = {
    {"talmoor-stamp bump --pe-checksum game.exe",
     "Raise the release of game.exe by one step (12.34.5 to 12.34.6) and write its PE checksum "
     "anew; sign it afterwards."},
    {"talmoor-stamp bump --dry-run --json build/*.exe",
     "Tell the next version of each client and the bytes that bump would write."},
};

// The JSON fields of set and bump, which report alike.
constexpr std::string_view WriterJsonFields =
    "path, outcome, version, check, consistent, kind and text of the new stamp, message, reason, "
    "dry_run, old (the stamp found, in show's fields), writes (each field's offset and bytes, the "
    "PE checksum's too with --pe-checksum), pe (of the file with the new stamp) and warnings "
    "(those told on standard error).";

// How long a writer of this tool is waited for, as the help tells it: "5 seconds".
std::string LockWait() {
    return std::to_string(LockWaitLimit.count()) + " seconds";
}

std::string ShowLock() {
    return "show never reports half of a write by a writer of this tool (set, or Save in the "
           "window): a stamp that does not add up, as one between a writer's two fields, is read "
           "again once the writer is done, waiting up to " +
           LockWait() +
           "; a FILE still held after that fails with status 3. A stamp that adds up is read at "
           "once. show locks none of the file's bytes and holds up no other program.";
}

// The message a writer that waited in vain fails with, as the tool tells it.
std::string LockedMessage() {
    return FailureMessage({saOpenFailed, make_error_code(TStampError::FileLocked)}).value();
}

std::string SetLock() {
    return "set holds this tool's writers' lock on a FILE from reading its old stamp to flushing "
           "the new one. Another writer of this tool waits for it up to " +
           LockWait() + " and then fails with status 3, touching nothing, and the message \"" +
           LockedMessage() + "\".";
}

std::string BumpLock() {
    return "bump holds this tool's writers' lock on a FILE from reading its stamp to flushing "
           "the next one, as set does: another writer of this tool waits for it up to " +
           LockWait() + ", and two bumps of one FILE at once make two steps, never one.";
}

constexpr TCommandSpec Commands[] = {
    {cmShow, "show", false, Bit(opJson) | Bit(opExpect) | Bit(opFilesFrom) | Bit(opHelp),
     "show [--json] [--expect VERSION] FILE...",
     "tell each FILE's version stamp and whether it is consistent",
     "Read the stamp of each FILE and tell its version as the window shows it, its kind, the two "
     "stored values and whether they are consistent; with --expect, also whether it is the "
     "VERSION expected.",
     ShowLock,
     "path, outcome, version, check, consistent, kind, text, message, reason and pe (null for a "
     "FILE that is not a PE image, else signed, checksum and stamp_overlaps); with --expect also "
     "expected and matches_expected.",
     "every FILE was read and is consistent (with --expect: holds VERSION)",
     "a stamp was read but is inconsistent, or is not the VERSION expected", ShowExamples},
    {cmSet, "set", true,
     Bit(opJson) | Bit(opDryRun) | Bit(opForce) | Bit(opPeChecksum) | Bit(opFilesFrom) |
         Bit(opHelp),
     // every option would not fit on a usage line, which the manual page takes as it stands
     "set [OPTION]... VERSION FILE...", "write VERSION and its check value into each FILE",
     "Write VERSION and its check value into each FILE: the eight stamp bytes and nothing else, "
     "then flush the file to storage; the file keeps its length. A FILE whose old stamp is "
     "inconsistent is left alone unless --force is given.",
     SetLock, WriterJsonFields, "every FILE was written (with --dry-run: could be written)",
     "an inconsistent stamp was left alone (without --force)", SetExamples},
    {cmBump, "bump", false,
     Bit(opJson) | Bit(opDryRun) | Bit(opPeChecksum) | Bit(opFilesFrom) | Bit(opHelp),
     "bump [--dry-run] [--json] [--pe-checksum] FILE...",
     "write the next version of the same kind into each FILE",
     "Read the stamp of each FILE and write the next version of its kind, with its check value, "
     "as set does: the minor one higher with carry into the major, 12.34.5 to 12.34.6, 12.34.9 "
     "to 12.35.0, 3.07b to 3.08b, 3.99b to 4.00b. The vendor never changes, so 12.99.9 has no "
     "next version, nor has 9.99b: such a FILE, like one whose stamp is inconsistent, is left "
     "alone.",
     BumpLock, WriterJsonFields, "every FILE was written (with --dry-run: could be written)",
     "a stamp was left alone: it is inconsistent, or has no next version", BumpExamples},
};

} // namespace

// The array turns into a span that carries its length, so a new row reaches the parser and the
// help without any count to update.
std::span<const TOptionSpec> AllOptions() {
    return Options;
}

std::span<const TCommandSpec> AllCommands() {
    return Commands;
}

// The name is compared whole, dashes included, so the caller cuts off "=value" first. The test for
// an empty ShortName keeps an empty name from matching the first option that has no short form.
const TOptionSpec* OptionNamed(std::string_view name) {
    const auto named =
        std::find_if(std::begin(Options), std::end(Options), [&](const auto& option) {
            return option.Name == name || (!option.ShortName.empty() && option.ShortName == name);
        });
    // std::begin of a plain array is a pointer, so the iterator found can be returned as it is.
    return named == std::end(Options) ? nullptr : named;
}

// Abbreviations and other letter cases do not match: "sho" and "Set" both give null, which the
// parser reports as an unknown command.
const TCommandSpec* CommandNamed(std::string_view name) {
    const auto named = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const auto& command) { return command.Name == name; });
    return named == std::end(Commands) ? nullptr : named;
}

std::string CommandList() {
    std::string list;
    for (size_t index = 0; index < std::size(Commands); ++index) {
        if (index > 0) {
            // The last name is joined by " and ", those between by ", ". With three commands,
            // index 1 gets ", " and index 2 gets " and " (2 + 1 == 3): "show, set and bump".
            list += index + 1 == std::size(Commands) ? " and " : ", ";
        }
        list += Commands[index].Name;
    }
    return list;
}

// The range is computed and follows the selectors, but the shape V.MM.m is written by hand here
// and again in the help's VERSION section. Callers put "a " before the result, so it must begin
// with a word that suits it.
std::string ReleaseForm() {
    return "release V.MM.m (" + VersionRangeText(skRelease) + ")";
}

std::string BetaForm() {
    return "beta M.MMb (" + VersionRangeText(skBeta) + ")";
}
