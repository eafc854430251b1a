#include "ArgumentOrder.h"

namespace {

constexpr const char* EndOfOptions = "--";

// "-" alone names standard input to many tools and a file here; "/x" is a path, on Windows too.
bool LooksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// The command named by an operand, or the whole program while none is named or the name is
// unknown (the parser then refuses it).
const CLI::App* CommandNamed(const CLI::App& app, const std::string& name) {
    const auto named =
        app.get_subcommands([&name](const CLI::App* command) { return command->check_name(name); });
    return named.empty() ? &app : named.front();
}

class TOrdering {
public:
    TOrdering(const CLI::App& app, const std::vector<std::string>& arguments)
        : FApp(app), FScope(&app), FArguments(arguments) {}

    TOrderedArguments Result() {
        for (FNext = 0; FNext < FArguments.size() && !FOrdered.FlagWithValue;) {
            const std::string& argument = FArguments[FNext++];
            if (argument == EndOfOptions) {
                FOperands.insert(FOperands.end(), FArguments.begin() + Distance(FNext),
                                 FArguments.end());
                break;
            }
            if (LooksLikeOption(argument)) {
                TakeOption(argument);
            } else {
                TakeOperand(argument);
            }
        }
        if (!FOperands.empty()) {
            FOrdered.Arguments.push_back(EndOfOptions);
            FOrdered.Arguments.insert(FOrdered.Arguments.end(), FOperands.begin(), FOperands.end());
        }
        return std::move(FOrdered);
    }

private:
    const CLI::App& FApp;
    const CLI::App* FScope;
    const std::vector<std::string>& FArguments;
    size_t FNext = 0;
    bool FCommandNamed = false;
    std::vector<std::string> FOperands;
    TOrderedArguments FOrdered;

    static std::ptrdiff_t Distance(size_t index) { return static_cast<std::ptrdiff_t>(index); }

    void TakeOperand(const std::string& argument) {
        if (FCommandNamed) {
            FOperands.push_back(argument);
            return;
        }
        FCommandNamed = true;
        FScope = CommandNamed(FApp, argument);
        FOrdered.Arguments.push_back(argument);
    }

    // "--name=value" or "--name", then the value of an option that takes one when it stands apart.
    void TakeOption(const std::string& argument) {
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const CLI::Option* option = FScope->get_option_no_throw(name);
        const bool isFlag = option != nullptr && option->get_items_expected_max() == 0;
        if (isFlag && equals != std::string::npos) {
            FOrdered.FlagWithValue = name;
            return;
        }
        FOrdered.Arguments.push_back(argument);
        const bool valueFollows = option != nullptr && !isFlag && equals == std::string::npos;
        if (valueFollows && FNext < FArguments.size() && FArguments[FNext] != EndOfOptions) {
            FOrdered.Arguments.push_back(FArguments[FNext++]);
        }
    }
};

} // namespace

TOrderedArguments OperandsLast(const CLI::App& app, const std::vector<std::string>& arguments) {
    return TOrdering(app, arguments).Result();
}
