// Signals sent to a batch of set whose names come through a pipe, as from `find -print0 |
// talmoor-stamp set --files0-from=-`: real processes, real signals, real files.

#include "ChildProcess.h"
#include "FolderFixture.h"
#include "RawFile.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const TVersionStamp OldStamp{1000, -2000};
const TVersionStamp NewStamp{12345, -24690};

// Long enough for a stalled tool to fail the test rather than hang it; never a measure of speed.
constexpr int GiveUpMilliseconds = 60'000;

// talmoor-stamp with standard input from a pipe that the test writes, and its standard output and
// error in one pipe, read line by line as they come.
class TPipedTool {
public:
    TPipedTool(const std::vector<std::string>& arguments, const TChildSetup& setup) {
        int list[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (pipe2(list, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        FChild = fork();
        if (FChild == 0) {
            ExecProgram(ToolProgram(), arguments, out[1], out[1],
                        [&] { return dup2(list[0], 0) == 0 && (!setup || setup()); });
        }
        close(list[0]);
        close(out[1]);
        FList = list[1];
        FOut = out[0];
    }
    ~TPipedTool() {
        EndList();
        if (FChild > 0 && !FEnded) {
            kill(FChild, SIGKILL);
            waitpid(FChild, nullptr, 0);
        }
        close(FOut);
    }
    TPipedTool(const TPipedTool&) = delete;
    TPipedTool& operator=(const TPipedTool&) = delete;

    bool Give(const std::string& bytes) {
        return write(FList, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void EndList() {
        if (FList >= 0) {
            close(FList);
            FList = -1;
        }
    }
    // Reads until the output holds that many lines, or ends; gives the output so far.
    const std::string& LinesUpTo(size_t count) {
        while (LineCount() < count && ReadSome()) {
        }
        return FText;
    }
    // Reads the rest of the output and gives the tool's status as a shell tells it; one that
    // never ends is killed, which shows as SIGKILL.
    int Wait() {
        while (ReadSome()) {
        }
        if (FGaveUp) {
            kill(FChild, SIGKILL);
        }
        int status = 0;
        if (waitpid(FChild, &status, 0) != FChild) {
            return -1;
        }
        FEnded = true;
        return ShellStatusOf(status);
    }
    void Signal(int number) const { kill(FChild, number); }
    const std::string& Out() const { return FText; }

private:
    size_t LineCount() const {
        return static_cast<size_t>(std::count(FText.begin(), FText.end(), '\n'));
    }
    bool ReadSome() {
        pollfd ready{FOut, POLLIN, 0};
        if (poll(&ready, 1, GiveUpMilliseconds) <= 0) {
            FGaveUp = true;
            return false;
        }
        char buffer[4096];
        const ssize_t got = read(FOut, buffer, sizeof buffer);
        if (got > 0) {
            FText.append(buffer, static_cast<size_t>(got));
        }
        return got > 0;
    }

    pid_t FChild = -1;
    int FList = -1;
    int FOut = -1;
    bool FEnded = false;
    bool FGaveUp = false;
    std::string FText;
};

class BatchSignalTest : public FolderFixture {
protected:
    // Sparse clients holding OldStamp, so that a batch costs no room.
    std::vector<fs::path> Clients(size_t count) {
        std::vector<fs::path> clients;
        for (size_t index = 0; index < count; ++index) {
            clients.push_back(Dir / ("client-" + std::to_string(index) + ".exe"));
            MakeSparseFile(clients.back(), FileEndingWithVersion);
            WriteBytesAt(clients.back(), VersionFieldOffset, LittleEndianBytes(OldStamp.Version));
            WriteBytesAt(clients.back(), CheckFieldOffset, LittleEndianBytes(OldStamp.Check));
        }
        return clients;
    }
};

std::string ListOf(const std::vector<fs::path>& clients, size_t from, size_t to) {
    std::string list;
    for (size_t index = from; index < to; ++index) {
        list += clients[index].string() + '\0';
    }
    return list;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Each told file holds the new stamp and is told in the list's order, every one after them the
// old stamp; gives how many were told.
size_t ExpectToldFilesDoneAndTheRestUntouched(const std::string& out,
                                              const std::vector<fs::path>& clients) {
    EXPECT_TRUE(out.empty() || out.ends_with('\n')) << "no line is cut";
    const std::vector<std::string> lines = LinesOf(out);
    EXPECT_LE(lines.size(), clients.size());
    for (size_t index = 0; index < clients.size(); ++index) {
        const bool told = index < lines.size();
        if (told) {
            EXPECT_TRUE(lines[index].starts_with(clients[index].string() + ": was "))
                << lines[index];
        }
        EXPECT_EQ(StampBytesIn(clients[index]), told ? NewStamp : OldStamp) << clients[index];
    }
    return lines.size();
}

struct TWaitingCase {
    const char* Name;
    int Signal;
    bool CallerIgnoresIt;
};

// The tool has worked through every name given so far and waits for more: the lines of those
// files are out already, and a signal ends it at once, though the list has not ended; one that
// the caller ignores leaves it waiting for the rest of the list.
TEST_F(BatchSignalTest, SignalWhileWaitingForNamesEndsTheToolAtOnce) {
    const TWaitingCase cases[] = {
        {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGINT ignored", SIGINT, true},
    };
    for (const TWaitingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<fs::path> clients = Clients(4);
        TPipedTool tool({"set", "12.34.5", "--files0-from=-"},
                        [&] { return !c.CallerIgnoresIt || signal(c.Signal, SIG_IGN) != SIG_ERR; });
        ASSERT_TRUE(tool.Give(ListOf(clients, 0, 3)));
        ASSERT_EQ(LinesOf(tool.LinesUpTo(3)).size(), 3u) << tool.Out();
        tool.Signal(c.Signal);
        if (c.CallerIgnoresIt) {
            ASSERT_TRUE(tool.Give(ListOf(clients, 3, 4)));
            tool.EndList();
        }
        EXPECT_EQ(tool.Wait(), c.CallerIgnoresIt ? 0 : 128 + c.Signal) << tool.Out();
        EXPECT_EQ(ExpectToldFilesDoneAndTheRestUntouched(tool.Out(), clients),
                  c.CallerIgnoresIt ? 4u : 3u);
    }
}

// Waits for the watched event on a file.
bool WaitForTheEvent(int watch) {
    pollfd ready{watch, POLLIN, 0};
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    return poll(&ready, 1, GiveUpMilliseconds) == 1 && read(watch, event, sizeof event) > 0;
}

struct TRunCase {
    const char* Name;
    bool OtherWriterHoldsIt; // the file the signal comes at
    uint32_t Event;          // what the tool does to that file just before the signal
    size_t FewestTold;
    size_t MostTold;
};

// A signal sent while the tool is at the third file of a run of names. Waiting there for another
// writer of this tool to let go, it has written nothing of the file: the tool ends at once, the
// two files before done and told. Once it is changing the file, it ends only once that file is
// done and told too. Either way the files after are untouched.
TEST_F(BatchSignalTest, SignalDuringARunOfNamesEndsTheToolAfterTheFileUnderWay) {
    const TRunCase cases[] = {
        {"waiting for another writer", true, IN_OPEN, 2, 2},
        {"writing the stamp", false, IN_MODIFY, 3, 5},
    };
    for (const TRunCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<fs::path> clients = Clients(5);
        TRawFile otherWriter;
        if (c.OtherWriterHoldsIt) {
            ASSERT_FALSE(otherWriter.Open(clients[2], TRawFile::fmReadWrite));
            ASSERT_FALSE(otherWriter.TryLock());
        }
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watch, clients[2].c_str(), c.Event), 0);
        TPipedTool tool({"set", "12.34.5", "--files0-from=-"}, {});
        ASSERT_TRUE(tool.Give(ListOf(clients, 0, clients.size())));
        const bool arrived = WaitForTheEvent(watch);
        close(watch);
        ASSERT_TRUE(arrived);
        tool.Signal(SIGTERM);
        EXPECT_EQ(tool.Wait(), 128 + SIGTERM) << tool.Out();
        otherWriter.Close();
        const size_t told = ExpectToldFilesDoneAndTheRestUntouched(tool.Out(), clients);
        EXPECT_GE(told, c.FewestTold);
        EXPECT_LE(told, c.MostTold);
    }
}

} // namespace
