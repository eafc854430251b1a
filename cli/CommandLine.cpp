#include "CommandLine.h"

#include "VersionArgument.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

namespace {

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
    std::vector<std::string> Files;
};

void AddShow(CLI::App& app, TStampRequest& request, TArguments& arguments) {
    CLI::App* show = app.add_subcommand("show", "Show the version stamp of each FILE.");
    show->add_flag("--json", request.Json, "One JSON object per file per line");
    show->add_option("FILE", arguments.Files, "Client executable")->required();
    show->callback([&request] { request.Command = cmShow; });
}

void AddSet(CLI::App& app, TStampRequest& request, TArguments& arguments) {
    CLI::App* set = app.add_subcommand("set", "Write VERSION and its check value into each FILE.");
    set->add_flag("--dry-run", request.DryRun,
                  "Show the offsets and bytes that would be written; write nothing");
    set->add_flag("--json", request.Json, "One JSON object per file per line");
    set->add_option("VERSION", arguments.Version,
                    "Release V.MM.m (1.00.0 to 99.99.9) or beta "
                    "M.MMb (0.00b to 9.99b)")
        ->required();
    set->add_option("FILE", arguments.Files, "Client executable")->required();
    set->callback([&request] { request.Command = cmSet; });
}

constexpr const char* Footer =
    "VERSION is written as the window's selectors show it: 12.34.5, 1.00.0, 3.07b, 0.00b.\n"
    "Exit status: 0 every file read and consistent (show) or written (set); 1 a stamp read but\n"
    "inconsistent; 2 usage error, no file touched; 3 a file failed. The highest status wins.";

TParsedCommandLine UsageError(const std::string& message) {
    std::cerr << ProgramName << ": " << message << "\n"
              << "Run '" << ProgramName << " --help' for more information.\n";
    return {std::nullopt, esUsage};
}

} // namespace

TParsedCommandLine ParseCommandLine(std::vector<std::string> arguments) {
    CLI::App app{"Reads and writes the version stamp of Talmoor client executables.", ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + TALMOOR_STAMP_VERSION);
    app.require_subcommand(1);
    app.footer(Footer);
    TStampRequest request;
    TArguments given;
    AddShow(app, request, given);
    AddSet(app, request, given);
    try {
        // CLI11 takes a vector of arguments last first.
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            app.exit(error); // --help or --version
            return {std::nullopt, esOk};
        }
        return UsageError(error.what());
    }
    if (request.Command == cmSet) {
        const std::optional<int32_t> version = ParseVersionArgument(given.Version);
        if (!version) {
            return UsageError("VERSION \"" + given.Version +
                              "\" is neither a release V.MM.m (1.00.0 to 99.99.9) nor a beta "
                              "M.MMb (0.00b to 9.99b)");
        }
        request.Version = *version;
    }
    std::transform(given.Files.begin(), given.Files.end(), std::back_inserter(request.Files),
                   PathOfArgument);
    return {request, esOk};
}
