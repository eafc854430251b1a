// An exception that reaches no handler in talmoor-stamp: the reports so far still come out, the
// failure is one line of the tool's own, and the tool ends as std::terminate ends a program.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

struct TUncaughtCase {
    std::string Thrown;  // what the program throws
    std::string Message; // its line on standard error
};

TEST(UncaughtExceptionTest, EndsWithOneLineAfterTheReports) {
    const TUncaughtCase cases[] = {
        {"standard", "talmoor-stamp: internal error: the list of names could not be held\n"},
        {"number", "talmoor-stamp: internal error: an exception of unknown kind\n"},
    };
    for (const TUncaughtCase& thrown : cases) {
        SCOPED_TRACE(thrown.Thrown);
        const TChildRun run = RunChildProgram(TALMOOR_UNCAUGHT_THROW_PROGRAM, {thrown.Thrown});
        EXPECT_EQ(run.ExitStatus, 128 + SIGABRT);
        EXPECT_EQ(run.Out, "game.exe: a report written before the fault\n");
        EXPECT_EQ(run.Err, thrown.Message);
    }
}

} // namespace
