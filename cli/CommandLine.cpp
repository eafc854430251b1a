#include "CommandLine.h"

#include "CommandGrammar.h"
#include "HelpText.h"
#include "LineSafeName.h"
#include "VersionStamp.h"

#include <string_view>

namespace {

constexpr std::string_view EndOfOptions = "--";

// "-" alone names standard input to many tools and a file here; "/x" is a path, on Windows too.
bool LooksLikeOption(std::string_view argument) {
    // The size test comes first because an empty argument has no first character to read; it
    // counts as an operand.
    return argument.size() > 1 && argument[0] == '-';
}

TParsedCommandLine UsageError(const std::string& message) {
    return {std::nullopt,
            std::string(ProgramName) + ": " + message + "\nTry '" + ProgramName +
                " --help' for more information.\n",
            esUsage};
}

TParsedCommandLine Answered(std::string text) {
    return {std::nullopt, std::move(text), esOk};
}

std::string Quoted(std::string_view argument) {
    return QuotedArgument(argument);
}

std::string CommandsAre() {
    return "(the commands are " + CommandList() + ")";
}

using TStep = std::optional<TParsedCommandLine>; // nothing while the arguments may go on

// Writes version only on success and then returns nothing; on a refusal version keeps its old
// value and the usage error is returned for the caller to pass on.
TStep ParsedVersion(std::string_view text, int32_t& version) {
    const std::optional<int32_t> parsed = VersionOfText(text);
    if (!parsed) {
        return UsageError("VERSION " + Quoted(text) + " is neither a " + ReleaseForm() + " nor a " +
                          BetaForm());
    }
    version = *parsed;
    return std::nullopt;
}

class TParser {
public:
    explicit TParser(std::span<const char* const> arguments) : FArguments(arguments) {
        FRequest.Files = TFileOperands(arguments);
    }

    TParsedCommandLine Result() {
        bool optionsEnded = false;
        while (FNext < FArguments.size()) {
            const std::string_view argument = FArguments[FNext++];
            TStep step;
            // "--" must be tested before LooksLikeOption, which would accept it too and have it
            // refused as an unrecognized option. Only the first one counts: in "show -- -- -a" the
            // files are "--" and "-a".
            if (!optionsEnded && argument == EndOfOptions) {
                optionsEnded = true;
            } else if (!optionsEnded && LooksLikeOption(argument)) {
                step = TakeOption(argument);
            } else {
                step = TakeOperand(argument);
            }
            // The first answer wins and later arguments are not looked at: "show --help --bogus"
            // gives the help, "show --bogus --help" the usage error.
            if (step) {
                return std::move(*step);
            }
        }
        return Finish();
    }

private:
    std::span<const char* const> FArguments;
    // TakeExpected advances this as well when it takes a value, so that the value is not read
    // again as an operand.
    size_t FNext = 0;
    const TCommandSpec* FCommand = nullptr;
    bool FVersionTaken = false;
    TStampRequest FRequest;

    // "--name=value" or "--name"; a single dash starts no option but -h.
    TStep TakeOption(std::string_view argument) {
        const bool isLong = argument.starts_with("--");
        const size_t equals = isLong ? argument.find('=') : std::string_view::npos;
        const TOptionSpec* option = OptionNamed(argument.substr(0, equals));
        if (option == nullptr) {
            return isLong ? UsageError("unrecognized option " + Quoted(argument))
                          : UsageError(Quoted(argument) +
                                       " is not an option (a file whose name starts with '-' "
                                       "goes after '--')");
        }
        const std::string name = Quoted(option->Name);
        if (equals != std::string_view::npos && option->Value.empty()) {
            return UsageError("option " + name + " takes no value");
        }
        if (option->Option == opHelp) {
            return Answered(FCommand ? CommandHelp(*FCommand) : ProgramHelp());
        }
        if (FCommand == nullptr) {
            return option->Option == opVersion
                       ? Answered(VersionAnswer())
                       : UsageError("option " + name + " goes after a command " + CommandsAre());
        }
        if (!FCommand->Takes(option->Option)) {
            return UsageError(Quoted(FCommand->Name) + " takes no " + name);
        }
        const std::optional<std::string_view> attached =
            equals == std::string_view::npos ? std::nullopt
                                             : std::optional(argument.substr(equals + 1));
        if (option->Option == opExpect) {
            return TakeExpected(*option, attached);
        }
        if (option->Option == opFilesFrom) {
            return TakeFileList(*option, attached);
        }
        SetFlag(option->Option);
        return std::nullopt;
    }

    // Or-ing keeps the flags set by earlier calls, and makes a repeated flag harmless.
    void SetFlag(TOption option) {
        FRequest.Json |= option == opJson;
        FRequest.DryRun |= option == opDryRun;
        FRequest.Force |= option == opForce;
        FRequest.PeChecksum |= option == opPeChecksum;
    }

    // The VERSION attached ("--expect=3.07b") or the next argument, unless that starts with a
    // dash, as no VERSION does. Given twice, the later one counts.
    TStep TakeExpected(const TOptionSpec& option, std::optional<std::string_view> attached) {
        std::string_view text = attached.value_or("");
        // An empty argument is a C string whose first character is the terminating zero, so it
        // passes this test, is consumed and is then refused below as a missing VERSION.
        if (!attached && FNext < FArguments.size() && FArguments[FNext][0] != '-') {
            text = FArguments[FNext++];
        }
        if (text.empty()) {
            return UsageError("option " + Quoted(option.Name) + " needs a VERSION");
        }
        int32_t expected = 0;
        TStep refused = ParsedVersion(text, expected);
        FRequest.Expected = expected;
        return refused;
    }

    // The LIST attached ("--files0-from=-") or the next argument, whatever it is: "-" names
    // standard input. Given twice, the later one counts.
    TStep TakeFileList(const TOptionSpec& option, std::optional<std::string_view> attached) {
        if (!attached && FNext < FArguments.size()) {
            attached = FArguments[FNext++];
        }
        if (!attached) {
            return UsageError("option " + Quoted(option.Name) + " needs a LIST");
        }
        FRequest.FileList = *attached;
        return std::nullopt;
    }

    // The first operand names the command; a command that takes a VERSION takes it next; every
    // later operand is a FILE.
    TStep TakeOperand(std::string_view argument) {
        if (FCommand == nullptr) {
            FCommand = CommandNamed(argument);
            if (FCommand == nullptr) {
                return UsageError("unknown command " + Quoted(argument) + " " + CommandsAre());
            }
            FRequest.Command = FCommand->Command;
            return std::nullopt;
        }
        if (FCommand->TakesVersion && !FVersionTaken) {
            FVersionTaken = true;
            return ParsedVersion(argument, FRequest.Version);
        }
        FRequest.Files.Mark(FNext - 1);
        return std::nullopt;
    }

    TParsedCommandLine Finish() {
        if (FCommand == nullptr) {
            return UsageError("missing command " + CommandsAre());
        }
        if (FCommand->TakesVersion && !FVersionTaken) {
            return UsageError(Quoted(FCommand->Name) + " needs a VERSION and a FILE");
        }
        // The names come from one place, so that each FILE's place in the output is plain.
        if (FRequest.FileList && !FRequest.Files.empty()) {
            return UsageError("FILE operands cannot be combined with --files0-from (" +
                              Quoted(FRequest.Files.front()) + ")");
        }
        if (FRequest.Files.empty() && !FRequest.FileList) {
            return UsageError(Quoted(FCommand->Name) + " needs a FILE");
        }
        return {std::move(FRequest), "", esOk};
    }
};

} // namespace

TParsedCommandLine ParseCommandLine(std::span<const char* const> arguments) {
    return TParser(arguments).Result();
}
