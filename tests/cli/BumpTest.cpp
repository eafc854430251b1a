// `talmoor-stamp bump`, run as a real process on real files.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <future>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using BumpTest = FolderFixture;

// The line set and bump give for a stamp: "Ver: 12.34.5 (release), version 12345, check -24690".
std::string Summary(const std::string& text, const char* kind, int32_t version, int32_t check) {
    return text + " (" + kind + "), version " + std::to_string(version) + ", check " +
           std::to_string(check);
}

struct TBumpCase {
    std::string Text;
    std::string NextText;
    const char* Kind;
    TVersionStamp Stamp;
    // Just the version is given; the test derives the check as minus twice it, so 1001 expects
    // -2002 whatever check the old stamp had.
    int32_t Next;
};

TEST_F(BumpTest, WritesTheNextVersionOfTheSameKind) {
    const TBumpCase cases[] = {
        {"Ver: 12.34.5", "Ver: 12.34.6", "release", {12345, -24690}, 12346},
        {"Ver: 12.34.9", "Ver: 12.35.0", "release", {12349, -24698}, 12350},
        {"Ver: 1.00.0", "Ver: 1.00.1", "release", {1000, -2000}, 1001},
        // a check one further from zero also halves to the version
        {"Ver: 1.00.0", "Ver: 1.00.1", "release", {1000, -2001}, 1001},
        {"Ver: 99.98.9", "Ver: 99.99.0", "release", {99989, -199978}, 99990},
        {"Ver: 99.99.8", "Ver: 99.99.9", "release", {99998, -199996}, 99999},
        {"Ver: 3.07b", "Ver: 3.08b", "beta", {307, -614}, 308},
        {"Ver: 3.99b", "Ver: 4.00b", "beta", {399, -798}, 400},
        {"Ver: 0.00b", "Ver: 0.01b", "beta", {0, 0}, 1},
        {"Ver: 9.98b", "Ver: 9.99b", "beta", {998, -1996}, 999},
    };
    for (const TBumpCase& c : cases) {
        SCOPED_TRACE(c.Text + " check " + std::to_string(c.Stamp.Check));
        MakeStampedFile(Client, c.Stamp);
        const TVersionStamp next{c.Next, -2 * c.Next};
        const TBytes expected = WithStampBytes(ReadAllBytes(Client), next);
        const TChildRun run = RunTool({"bump", Client.string()});
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, Client.string() + ": was " +
                               Summary(c.Text, c.Kind, c.Stamp.Version, c.Stamp.Check) +
                               ", consistent; wrote " +
                               Summary(c.NextText, c.Kind, next.Version, next.Check) + "\n");
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

struct TLeftAloneCase {
    TVersionStamp Stamp;
    std::string Message; // after "talmoor-stamp: FILE: "
    const char* Outcome;
};

// A stamp without a next version, or one that does not add up, is left alone and told on
// standard error with status 1, by a dry run too; the other files go on.
TEST_F(BumpTest, StampWithoutANextVersionOrThatDoesNotAddUpIsLeftAlone) {
    const std::string mismatch = "File Version does not seem/ncompatible with this tool.";
    const TLeftAloneCase cases[] = {
        {{12999, -25998},
         "Left alone: Ver: 12.99.9 (release) has no next version, as bump never changes the vendor",
         "no-next-version"},
        {{1999, -3998},
         "Left alone: Ver: 1.99.9 (release) has no next version, as bump never changes the vendor",
         "no-next-version"},
        {{99999, -199998},
         "Left alone: Ver: 99.99.9 (release) has no next version, as bump never changes the "
         "vendor",
         "no-next-version"},
        {{999, -1998}, "Left alone: Ver: 9.99b (beta) has no next version", "no-next-version"},
        // consistent, but beyond what the selectors show
        {{100000, -200000},
         "Left alone: Ver: .00.0 (release) has no next version",
         "no-next-version"},
        {{-5, 10}, "Left alone: Ver: 0. (beta) has no next version", "no-next-version"},
        {{12345, 99},
         mismatch + " Left alone: it holds Ver: 12.34.5 (release), version 12345, check 99",
         "left-alone"},
        {{307, -613},
         mismatch + " Left alone: it holds Ver: 3.07b (beta), version 307, check -613",
         "left-alone"},
    };
    for (const TLeftAloneCase& c : cases) {
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{}, {"--dry-run"}, {"--json"}}) {
            SCOPED_TRACE(std::to_string(c.Stamp.Version) + " " + testing::PrintToString(mode));
            MakeStampedFile(Client, c.Stamp);
            const TBytes before = ReadAllBytes(Client);
            const fs::path good = Dir / "good.exe";
            MakeStampedFile(good, {1000, -2000});
            std::vector<std::string> arguments{"bump"};
            arguments.insert(arguments.end(), mode.begin(), mode.end());
            arguments.insert(arguments.end(), {Client.string(), good.string()});
            const TChildRun run = RunTool(arguments);
            EXPECT_EQ(run.ExitStatus, 1);
            EXPECT_EQ(run.Err, "talmoor-stamp: " + Client.string() + ": " + c.Message + "\n");
            if (mode == std::vector<std::string>{"--json"}) {
                const json object = json::parse(run.Out.substr(0, run.Out.find('\n')));
                EXPECT_EQ(object["outcome"], c.Outcome);
                EXPECT_EQ(object["version"], nullptr) << "no stamp is written";
                EXPECT_EQ(object["writes"], json::array());
                EXPECT_EQ(object["old"]["version"], c.Stamp.Version);
            } else {
                EXPECT_TRUE(run.Out.starts_with(good.string() + ": was Ver: 1.00.0")) << run.Out;
            }
            EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
            EXPECT_EQ(StampBytesIn(good).Version,
                      mode == std::vector<std::string>{"--dry-run"} ? 1000 : 1001);
        }
    }
}

TEST_F(BumpTest, JsonTellsTheNextStampTheOldOneAndTheBytes) {
    MakeStampedFile(Client, {12349, -24698});
    const TChildRun run = RunTool({"bump", "--json", Client.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(json::parse(run.Out),
              (json{
                  {"path", Client.string()},
                  {"outcome", "ok"},
                  {"version", 12350},
                  {"check", -24700},
                  {"consistent", true},
                  {"kind", "release"},
                  {"text", "Ver: 12.35.0"},
                  {"message", "File Version update success."},
                  {"reason", nullptr},
                  {"dry_run", false},
                  {"old",
                   {{"outcome", "ok"},
                    {"version", 12349},
                    {"check", -24698},
                    {"consistent", true},
                    {"kind", "release"},
                    {"text", "Ver: 12.34.9"},
                    {"message", "File version looks okay."},
                    {"reason", nullptr},
                    {"pe", nullptr}}},
                  {"writes",
                   {{{"field", "version"}, {"offset", 3143400}, {"bytes", "3E 30 00 00"}},
                    {{"field", "check"}, {"offset", 1414493}, {"bytes", "84 9F FF FF"}}}},
                  {"pe", nullptr},
                  {"warnings", json::array()},
              }));
}

TEST_F(BumpTest, FailuresAreSetsFailures) {
    const fs::path shorter = Dir / "short.exe";
    MakePatternFile(shorter, FileEndingWithVersion - 1);
    const TBytes shortBefore = ReadAllBytes(shorter);
    const std::string missing = (Dir / "missing.exe").string();
    MakeStampedFile(Client, {307, -614});
    const TChildRun run = RunTool({"bump", missing, shorter.string(), Client.string()});
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Err, "talmoor-stamp: " + missing +
                           ": Could not open game.exe file. (No such file or directory)\n"
                           "talmoor-stamp: " +
                           shorter.string() + ": Could not locate Version in file.\n");
    EXPECT_EQ(run.Out, Client.string() +
                           ": was Ver: 3.07b (beta), version 307, check -614, consistent; wrote "
                           "Ver: 3.08b (beta), version 308, check -616\n");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(FirstDifferingByte(shortBefore, ReadAllBytes(shorter)), "");
}

// Many bumps of one file started at once: each reads the stamp under the lock that it writes
// under, so every one of them makes its own step and none is lost.
TEST_F(BumpTest, BumpsAtOnceEachMakeTheirStep) {
    MakeStampedFile(Client, {12300, -24600});
    constexpr int Bumps = 8;
    std::vector<std::future<TChildRun>> runs;
    for (int index = 0; index < Bumps; ++index) {
        runs.push_back(std::async(std::launch::async, [this] {
            return RunTool({"bump", Client.string()});
        }));
    }
    std::vector<std::string> lines;
    for (auto& run : runs) {
        const TChildRun done = run.get();
        EXPECT_EQ(done.ExitStatus, 0) << done.Err;
        lines.push_back(done.Out);
    }
    EXPECT_EQ(StampBytesIn(Client), (TVersionStamp{12300 + Bumps, -2 * (12300 + Bumps)}));
    // each step found the one before it
    std::sort(lines.begin(), lines.end());
    for (int index = 0; index < Bumps; ++index) {
        const std::string found = "version " + std::to_string(12300 + index) + ",";
        EXPECT_NE(lines[static_cast<size_t>(index)].find(found), std::string::npos)
            << lines[static_cast<size_t>(index)];
    }
}

} // namespace
