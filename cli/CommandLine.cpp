#include "CommandLine.h"

#include "ArgumentOrder.h"
#include "VersionArgument.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

namespace {

// The accepted VERSION forms, as the help and a refusal name them.
constexpr const char* ReleaseForm = "release V.MM.m (1.00.0 to 99.99.9)";
constexpr const char* BetaForm = "beta M.MMb (0.00b to 9.99b)";

const std::string VersionHelp = std::string("A ") + ReleaseForm + " or a " + BetaForm;

// A path exactly as given: nothing is trimmed, unquoted or expanded.
std::filesystem::path PathOfArgument(const std::string& argument) {
#ifdef _WIN32
    // The arguments were converted to UTF-8; a narrow string would be read in the ANSI code page.
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
    return argument;
#endif
}

struct TArguments {
    std::string Version;
    std::string Expected;
    const CLI::Option* Expect = nullptr; // counts whether --expect was given
    std::vector<std::string> Files;
};

void AddJsonAndFiles(CLI::App& command, TStampRequest& request, TArguments& arguments) {
    command.add_flag("--json", request.Json, "One JSON object per file per line");
    command.add_option("FILE", arguments.Files, "Client executable")->required();
}

void AddShow(CLI::App& app, TStampRequest& request, TArguments& arguments) {
    CLI::App* show = app.add_subcommand("show", "Show the version stamp of each FILE.");
    arguments.Expect = show->add_option("--expect", arguments.Expected,
                                        "Exit 1 unless every FILE holds this VERSION, written as "
                                        "VERSION of set, in a consistent stamp")
                           ->type_name("VERSION");
    AddJsonAndFiles(*show, request, arguments);
    show->callback([&request] { request.Command = cmShow; });
}

void AddSet(CLI::App& app, TStampRequest& request, TArguments& arguments) {
    CLI::App* set = app.add_subcommand("set", "Write VERSION and its check value into each FILE.");
    set->add_flag("--dry-run", request.DryRun,
                  "Show the offsets and bytes that would be written; write nothing");
    set->add_flag("--force", request.Force,
                  "Also overwrite a stamp whose check value does not match its version");
    set->add_option("VERSION", arguments.Version, VersionHelp)->required();
    AddJsonAndFiles(*set, request, arguments);
    set->callback([&request] { request.Command = cmSet; });
}

constexpr const char* Footer =
    "VERSION is written as the window's selectors show it: 12.34.5, 1.00.0, 3.07b, 0.00b.\n"
    "Exit status: 0 every file read and consistent (show) or written (set); 1 a stamp read but\n"
    "inconsistent, or not the expected version (show), or left alone (set); 2 usage error, no\n"
    "file touched; 3 a file failed. The highest status wins.";

TParsedCommandLine UsageError(const std::string& message) {
    std::cerr << ProgramName << ": " << message << "\n"
              << "Run '" << ProgramName << " --help' for more information.\n";
    return {std::nullopt, esUsage};
}

std::string RefusedVersion(const std::string& text) {
    return std::string("VERSION \"") + text + "\" is neither a " + ReleaseForm + " nor a " +
           BetaForm;
}

// Runs the parser over the arguments with the operands last; --help and --version are answered
// here, on standard output.
std::optional<TParsedCommandLine> Parse(CLI::App& app, const std::vector<std::string>& arguments) {
    TOrderedArguments ordered = OperandsLast(app, arguments);
    if (ordered.FlagWithValue) {
        return UsageError("option " + *ordered.FlagWithValue + " takes no value");
    }
    try {
        // CLI11 takes a vector of arguments last first.
        std::reverse(ordered.Arguments.begin(), ordered.Arguments.end());
        app.parse(ordered.Arguments);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            app.exit(error); // --help or --version
            return TParsedCommandLine{std::nullopt, esOk};
        }
        return UsageError(error.what());
    }
    return std::nullopt;
}

// The VERSION of set and the one show --expects, as numbers; a refused one is a usage error.
std::optional<TParsedCommandLine> TakeVersions(const TArguments& given, TStampRequest& request) {
    if (request.Command == cmSet) {
        const std::optional<int32_t> version = ParseVersionArgument(given.Version);
        if (!version) {
            return UsageError(RefusedVersion(given.Version));
        }
        request.Version = *version;
    }
    if (given.Expect->count() > 0) {
        request.Expected = ParseVersionArgument(given.Expected);
        if (!request.Expected) {
            return UsageError(RefusedVersion(given.Expected));
        }
    }
    return std::nullopt;
}

} // namespace

TParsedCommandLine ParseCommandLine(std::vector<std::string> arguments) {
    CLI::App app{"Reads and writes the version stamp of Talmoor client executables.", ProgramName};
    // A path such as /clients/game.exe is a FILE on every system, never an option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(ProgramName) + " " + TALMOOR_STAMP_VERSION);
    app.require_subcommand(1);
    app.footer(Footer);
    TStampRequest request;
    TArguments given;
    AddShow(app, request, given);
    AddSet(app, request, given);
    if (std::optional<TParsedCommandLine> answered = Parse(app, arguments)) {
        return *answered;
    }
    if (std::optional<TParsedCommandLine> refused = TakeVersions(given, request)) {
        return *refused;
    }
    std::transform(given.Files.begin(), given.Files.end(), std::back_inserter(request.Files),
                   PathOfArgument);
    return {request, esOk};
}
