// Times whole processes, started directly without a shell. The commands take turns, one run of
// each in every round (A B A B ...), so that a change in the machine's load falls on all of them
// alike. A command may be several programs run one after the other, timed together.
//
// bench_process_timer [--runs N] [--warmup N] [--retries N] [--json FILE] [--env NAME=VALUE]...
//                     [--words FILE] --command NAME PROGRAM ARGUMENT... [--then PROGRAM ...]...
//                     [--command ...]...
//
// An ARGUMENT "--words-here" stands for the lines of the --words FILE, one argument each: a batch
// of files too long for the timer's own command line, which would hold it once per command.
//
// Prints the median, mean and standard deviation of each command; --json writes them with every
// run's time, in seconds. Any run that does not exit with status 0 ends the timing with status 1,
// unless --retries allows it to be run again: up to N failed runs in the whole timing, for programs
// that now and then fail to start through no fault of their own (a program under Wine); each is
// told on standard error and counted in the JSON ("retried").

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using TWords = std::vector<std::string>;

struct TCommand {
    std::string Name;
    std::vector<TWords> Programs;
    std::vector<double> Seconds;
    int Retried = 0;
};

struct TOptions {
    int Runs = 100;
    int Warmup = 10;
    int Retries = 0;
    std::string JsonPath;
    TWords Environment;
    TWords Words; // what --words-here stands for
    std::vector<TCommand> Commands;
};

// Reads a count option's value; false when it is missing or not a positive number.
bool ReadCount(const TWords& arguments, size_t& index, int& count, long least = 1) {
    if (++index >= arguments.size()) {
        return false;
    }
    char* end = nullptr;
    const long value = std::strtol(arguments[index].c_str(), &end, 10);
    count = static_cast<int>(value);
    return *end == '\0' && value >= least && value < 1000000;
}

std::optional<TOptions> ParseArguments(const TWords& arguments) {
    TOptions options;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        // The timer's own options come before the first command: after it, a word such as
        // --json is the measured program's.
        const bool ownOption = options.Commands.empty();
        if (ownOption && (word == "--runs" || word == "--warmup")) {
            if (!ReadCount(arguments, index, word == "--runs" ? options.Runs : options.Warmup)) {
                return std::nullopt;
            }
        } else if (ownOption && word == "--retries") {
            if (!ReadCount(arguments, index, options.Retries, 0)) {
                return std::nullopt;
            }
        } else if (ownOption && word == "--json" && hasValue) {
            options.JsonPath = arguments[++index];
        } else if (ownOption && word == "--env" && hasValue) {
            options.Environment.push_back(arguments[++index]);
        } else if (ownOption && word == "--words" && hasValue) {
            std::ifstream list(arguments[++index]);
            for (std::string line; std::getline(list, line);) {
                options.Words.push_back(line);
            }
        } else if (word == "--words-here" && !options.Commands.empty()) {
            TWords& program = options.Commands.back().Programs.back();
            program.insert(program.end(), options.Words.begin(), options.Words.end());
        } else if (word == "--command" && hasValue) {
            options.Commands.push_back({arguments[++index], {{}}, {}});
        } else if (word == "--then" && !options.Commands.empty()) {
            options.Commands.back().Programs.emplace_back();
        } else if (!options.Commands.empty()) {
            options.Commands.back().Programs.back().push_back(word);
        } else {
            return std::nullopt;
        }
    }
    const auto incomplete = [](const TCommand& command) {
        return std::any_of(command.Programs.begin(), command.Programs.end(),
                           [](const TWords& program) { return program.empty(); });
    };
    if (options.Commands.empty() ||
        std::any_of(options.Commands.begin(), options.Commands.end(), incomplete)) {
        return std::nullopt;
    }
    return options;
}

// The timer's own environment with the --env settings put over it.
TWords ChildEnvironment(const TWords& settings) {
    TWords environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const std::string& setting : settings) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(environment,
                      [&](const std::string& entry) { return entry.starts_with(name); });
        environment.push_back(setting);
    }
    return environment;
}

std::vector<char*> PointersTo(TWords& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs one program with nothing to read and its output thrown away; gives its exit status, or
// -1 when it could not start or did not exit normally.
int RunProgram(TWords program, char* const* environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = PointersTo(program);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The wall time of the command's programs, one after the other; nullopt when one of them fails.
std::optional<double> TimeCommand(const TCommand& command, char* const* environment) {
    const auto start = std::chrono::steady_clock::now();
    for (const TWords& program : command.Programs) {
        if (const int status = RunProgram(program, environment); status != 0) {
            if (status < 0) {
                std::fprintf(stderr, "%s: %s did not start, or did not exit normally\n",
                             command.Name.c_str(), program[0].c_str());
            } else {
                std::fprintf(stderr, "%s: %s ended with status %d\n", command.Name.c_str(),
                             program[0].c_str(), status);
            }
            return std::nullopt;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double StandardDeviation(const std::vector<double>& values) {
    const double mean = Mean(values);
    double squares = 0;
    for (const double value : values) {
        squares += (value - mean) * (value - mean);
    }
    return values.size() < 2 ? 0 : std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// The command's time, run again while it fails and the timing has retries left.
std::optional<double> TimeWithRetries(TCommand& command, char* const* environment, int& retries) {
    std::optional<double> seconds = TimeCommand(command, environment);
    while (!seconds && retries > 0) {
        --retries;
        ++command.Retried;
        std::fprintf(stderr, "%s: run again (%d retries left)\n", command.Name.c_str(), retries);
        seconds = TimeCommand(command, environment);
    }
    return seconds;
}

// Warm-up rounds first, untimed; then the timed rounds. False when a run failed beyond the
// retries.
bool RunRounds(TOptions& options) {
    int retries = options.Retries;
    TWords environment = ChildEnvironment(options.Environment);
    const std::vector<char*> pointers = PointersTo(environment);
    for (int round = 0; round < options.Warmup + options.Runs; ++round) {
        for (TCommand& command : options.Commands) {
            const std::optional<double> seconds =
                TimeWithRetries(command, pointers.data(), retries);
            if (!seconds) {
                return false;
            }
            if (round >= options.Warmup) {
                command.Seconds.push_back(*seconds);
            }
        }
    }
    return true;
}

nlohmann::json Summary(const TCommand& command) {
    return {{"command", command.Name},
            {"median", Median(command.Seconds)},
            {"mean", Mean(command.Seconds)},
            {"stddev", StandardDeviation(command.Seconds)},
            {"retried", command.Retried},
            {"times", command.Seconds}};
}

} // namespace

int main(int argc, char* argv[]) {
    std::optional<TOptions> options = ParseArguments(TWords(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(
            stderr,
            "usage: %s [--runs N] [--warmup N] [--retries N] [--json FILE] [--env NAME=VALUE]"
            " [--words FILE]"
            " --command NAME PROGRAM ARGUMENT... [--then PROGRAM ...]...\n",
            argv[0]);
        return 2;
    }
    if (!RunRounds(*options)) {
        return 1;
    }
    nlohmann::json results = nlohmann::json::array();
    for (const TCommand& command : options->Commands) {
        results.push_back(Summary(command));
        std::printf("%-45s median %9.1f µs   mean %9.1f µs ± %7.1f µs   (%d runs)\n",
                    command.Name.c_str(), Median(command.Seconds) * 1e6,
                    Mean(command.Seconds) * 1e6, StandardDeviation(command.Seconds) * 1e6,
                    options->Runs);
    }
    if (!options->JsonPath.empty()) {
        std::ofstream(options->JsonPath) << nlohmann::json{{"results", results}}.dump(1) << '\n';
    }
    return 0;
}
