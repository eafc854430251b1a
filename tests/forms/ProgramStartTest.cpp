// The window program started where no display can be reached: one line that names the display,
// exit status 1, and no abort.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A display number that no X server on this machine holds: neither its socket nor its lock file
// exists.
std::string UnusedDisplay() {
    for (int number = 7;; ++number) {
        const std::string suffix = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + suffix) &&
            !std::filesystem::exists("/tmp/.X" + suffix + "-lock"))
            return ":" + suffix;
    }
}

struct TNoDisplayCase {
    const char* Name;
    // DISPLAY for the program, or none; and the arguments it is given.
    std::string Display;
    bool DisplaySet;
    std::vector<std::string> Arguments;
    std::string Told;
};

TChildSetup WithDisplay(const TNoDisplayCase& run) {
    return [run] {
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            unsetenv(name);
        return !run.DisplaySet || setenv("DISPLAY", run.Display.c_str(), 1) == 0;
    };
}

TEST(ProgramStartTest, WithoutADisplayItSaysWhichAndEndsWithStatusOne) {
    const std::string unused = UnusedDisplay();
    const std::string program = "talmoor-version-config: ";
    const TNoDisplayCase cases[] = {
        {"none set", "", false, {}, program + "cannot open display: DISPLAY is not set\n"},
        {"set but empty", "", true, {}, program + "cannot open display: DISPLAY is not set\n"},
        {"one that does not exist",
         unused,
         true,
         {},
         program + "cannot open display \"" + unused + "\"\n"},
        {"named on the command line",
         "",
         false,
         {"-display", unused},
         program + "cannot open display \"" + unused + "\"\n"},
    };
    for (const TNoDisplayCase& run : cases) {
        SCOPED_TRACE(run.Name);
        const TChildRun ran =
            RunChildProgram(TALMOOR_WINDOW_PROGRAM, run.Arguments, WithDisplay(run));
        EXPECT_FALSE(ran.TimedOut);
        EXPECT_EQ(ran.ExitStatus, 1);
        EXPECT_EQ(ran.Err, run.Told);
        EXPECT_EQ(ran.Out, "");
    }
}

} // namespace
