// What talmoor-stamp tells of a client that is a PE image, and how it writes one: run as a real
// process on PE files that the tests make.

#include "FileBytes.h"
#include "FolderFixture.h"
#include "PeFixture.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs show, set and bump as child processes on PE files built from fixtures, and checks what they
// report about signature, checksum and overlap with the stamp, and which bytes they change. The
// files start from the stamp in Found, and the writing tests go on to NewStamp. Expected bytes and
// checksum are worked out from the file before the run, as the tool changes that file. When both
// are written, the stamp goes first and the checksum last, so a failure in the second step leaves
// a whole stamp and status 3.
const std::string Found = "Ver: 12.34.5 (release), version 12345, check -24690, consistent";
const std::string Wrote = "wrote Ver: 12.34.6 (release), version 12346, check -24692";
// The check is minus twice the version. It is also what bump makes of 12345, so set 12.34.6 and
// bump share this expectation.
const TVersionStamp NewStamp{12346, -24692};

// Builds the pe object that the JSON output should hold. The default is an empty array and not
// null, because an image without overlaps still lists them as [].
json Pe(bool isSigned, const char* checksum, json overlaps = json::array()) {
    return {{"signed", isSigned}, {"checksum", checksum}, {"stamp_overlaps", overlaps}};
}

std::string Hex(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string HexBytes(const TBytes& bytes) {
    // Four pairs of digits, three spaces and the closing zero make 12. There must be at least four
    // bytes, as they are read without a check; 12346 comes out as 3A 30 00 00.
    char text[12];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

using ImageTest = FolderFixture;

struct TShowCase {
    std::string Name;
    TPeFixture File;
    std::string LineEnd; // after the verdict
    json Pe;
};

TEST_F(ImageTest, ShowTellsWhatTheImageIs) {
    const TShowCase cases[] = {
        {"PE32, no checksum", PeFixtureOf(pfPe32, cfZero), "", Pe(false, "none")},
        {"PE32, valid checksum", PeFixtureOf(pfPe32, cfValid), "", Pe(false, "valid")},
        {"PE32, stale checksum", PeFixtureOf(pfPe32, cfStale), "", Pe(false, "stale")},
        {"PE32+, no checksum", PeFixtureOf(pfPe32Plus, cfZero), "", Pe(false, "none")},
        {"PE32+, valid checksum", PeFixtureOf(pfPe32Plus, cfValid), "", Pe(false, "valid")},
        {"PE32+, stale checksum", PeFixtureOf(pfPe32Plus, cfStale), "", Pe(false, "stale")},
        {"PE32, signed", SignedPeFixture(pfPe32, cfValid), "; signed", Pe(true, "valid")},
        {"PE32+, signed", SignedPeFixture(pfPe32Plus, cfZero), "; signed", Pe(true, "none")},
        {"PE32+, signed, stale checksum", SignedPeFixture(pfPe32Plus, cfStale), "; signed",
         Pe(true, "stale")},
        {"stamp inside the headers",
         With(PeFixtureOf(pfPe32, cfZero), [](TPeFixture& f) { f.SizeOfHeaders = 0x400000; }),
         "; stamp inside the PE headers", Pe(false, "none", {"headers"})},
        {"stamp inside the certificate table",
         With(SignedPeFixture(pfPe32Plus, cfValid),
              [](TPeFixture& f) {
                  f.CertificateOffset = CheckFieldOffset - 8;
                  f.CertificateSize = 0x10000;
              }),
         "; signed; stamp inside the certificate table", Pe(true, "valid", {"certificate-table"})},
        // a file that is not a PE image, or whose headers point outside it, is simply not one
        {"no MZ header",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.MzHeader = false; }), "",
         nullptr},
        {"e_lfanew past the end",
         With(PeFixtureOf(pfPe32, cfZero), [](TPeFixture& f) { f.HeaderOffset = 0x7FFFFFF0; }), "",
         nullptr},
        {"optional header past the end",
         With(PeFixtureOf(pfPe32Plus, cfZero),
              [](TPeFixture& f) { f.HeaderOffset = static_cast<uint32_t>(f.Size) - 24 - 200; }),
         "", nullptr},
        {"no PE signature",
         With(SignedPeFixture(pfPe32, cfValid), [](TPeFixture& f) { f.Signature = false; }), "",
         nullptr},
    };
    for (const TShowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakePeFile(Client, c.File);
        const TBytes before = ReadAllBytes(Client);
        const TChildRun text = RunTool({"show", Client.string()});
        EXPECT_EQ(text.ExitStatus, 0);
        EXPECT_EQ(text.Out, Client.string() + ": " + Found + c.LineEnd + "\n");
        EXPECT_EQ(text.Err, "");
        const TChildRun run = RunTool({"show", "--json", Client.string()});
        EXPECT_EQ(run.ExitStatus, 0);
        const json object = json::parse(run.Out);
        EXPECT_EQ(object["pe"], c.Pe);
        EXPECT_EQ(object["version"], 12345);
        EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
    }
}

struct TSetCase {
    std::string Name;
    TPeFixture File;
    bool UpdateChecksum;
    std::string LineEnd; // after what was written; CHECKSUM stands for the one the test works out
    json Pe;             // after the write
};

std::string WithChecksum(std::string text, uint32_t checksum) {
    // The search is case-sensitive, so the lower-case word in the stale note is left alone, and a
    // text without the placeholder comes back unchanged. The 8 below is the length of the
    // placeholder.
    const size_t at = text.find("CHECKSUM");
    return at == std::string::npos ? text : text.replace(at, 8, Hex(checksum));
}

TEST_F(ImageTest, SetWritesTheStampAndWhereAskedTheChecksum) {
    const std::string wroteChecksum = "; wrote the PE checksum CHECKSUM at offset 216";
    const std::string madeStale = "; the PE checksum is now stale (--pe-checksum writes it anew)";
    const TSetCase cases[] = {
        {"valid checksum, kept", PeFixtureOf(pfPe32, cfValid), false, madeStale,
         Pe(false, "stale")},
        {"valid checksum, written", PeFixtureOf(pfPe32, cfValid), true, wroteChecksum,
         Pe(false, "valid")},
        {"stale checksum, kept", PeFixtureOf(pfPe32Plus, cfStale), false, "", Pe(false, "stale")},
        {"stale checksum, written", PeFixtureOf(pfPe32Plus, cfStale), true, wroteChecksum,
         Pe(false, "valid")},
        {"no checksum, kept", PeFixtureOf(pfPe32Plus, cfZero), false, "", Pe(false, "none")},
        {"no checksum, written", PeFixtureOf(pfPe32, cfZero), true, wroteChecksum,
         Pe(false, "valid")},
        {"odd length, written",
         With(PeFixtureOf(pfPe32, cfValid), [](TPeFixture& f) { f.Size += 1; }), true,
         wroteChecksum, Pe(false, "valid")},
        {"words folding to 0xFFFF, written",
         With(PeFixtureOf(pfPe32Plus, cfZero), [](TPeFixture& f) { f.SumOfAllOnes = true; }), true,
         wroteChecksum, Pe(false, "valid")},
    };
    for (const TSetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakePeFile(Client, c.File);
        uint32_t checksum = 0;
        const TBytes expected =
            BytesAfterWrite(ReadAllBytes(Client), c.File, NewStamp, c.UpdateChecksum, checksum);
        std::vector<std::string> arguments{"set", "--json", "12.34.6", Client.string()};
        if (c.UpdateChecksum) {
            arguments.insert(arguments.begin() + 1, "--pe-checksum");
        }
        const TChildRun run = RunTool(arguments);
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Err, "");
        const json object = json::parse(run.Out);
        EXPECT_EQ(object["outcome"], "ok");
        EXPECT_EQ(object["pe"], c.Pe);
        EXPECT_EQ(object["old"]["pe"]["checksum"], c.File.Checksum == cfValid   ? "valid"
                                                   : c.File.Checksum == cfStale ? "stale"
                                                                                : "none");
        EXPECT_EQ(object["writes"].size(), c.UpdateChecksum ? 3u : 2u);
        if (c.UpdateChecksum) {
            EXPECT_EQ(
                object["writes"][2],
                (json{{"field", "pe-checksum"},
                      {"offset", CheckSumOffsetOf(c.File)},
                      {"bytes", HexBytes(LittleEndianBytes(static_cast<int32_t>(checksum)))}}));
        }
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");

        // the line says the same, and the file it leaves is one a second write takes as it is
        MakePeFile(Client, c.File);
        arguments.erase(std::find(arguments.begin(), arguments.end(), "--json"));
        const TChildRun line = RunTool(arguments);
        EXPECT_EQ(line.Out, Client.string() + ": was " + Found + "; " + Wrote +
                                WithChecksum(c.LineEnd, checksum) + "\n");
        EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
    }
}

TEST_F(ImageTest, FileThatIsNoImageGetsOnlyItsStamp) {
    MakeStampedFile(Client, {12345, -24690});
    const TBytes expected = WithStampBytes(ReadAllBytes(Client), NewStamp);
    const TChildRun run = RunTool({"set", "--pe-checksum", "--json", "12.34.6", Client.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Err, "");
    const json object = json::parse(run.Out);
    EXPECT_EQ(object["pe"], nullptr);
    EXPECT_EQ(object["writes"].size(), 2u);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
}

// The checksum a dry run announces is the one that the write then puts there, and nothing is
// written before.
TEST_F(ImageTest, DryRunAnnouncesTheChecksum) {
    const TPeFixture fixture = SignedPeFixture(pfPe32Plus, cfStale);
    MakePeFile(Client, fixture);
    const TBytes before = ReadAllBytes(Client);
    uint32_t checksum = 0;
    const TBytes expected = BytesAfterWrite(before, fixture, NewStamp, true, checksum);
    const TChildRun dry =
        RunTool({"set", "--dry-run", "--pe-checksum", "12.34.6", Client.string()});
    EXPECT_EQ(dry.ExitStatus, 0);
    EXPECT_EQ(dry.Out, Client.string() + ": was " + Found +
                           "; would write Ver: 12.34.6 (release): version 12346 as 3A 30 00 00 at "
                           "offset 3143400, check -24692 as 8C 9F FF FF at offset 1414493; would "
                           "write the PE checksum " +
                           Hex(checksum) + " as " +
                           HexBytes(LittleEndianBytes(static_cast<int32_t>(checksum))) +
                           " at offset 216\n");
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
    ASSERT_EQ(RunTool({"set", "--pe-checksum", "12.34.6", Client.string()}).ExitStatus, 0);
    EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
}

struct TWarningCase {
    std::string Name;
    std::vector<std::string> Arguments; // the file goes last
    // False for a dry run: the file must then keep each byte, and the warning speaks of what would
    // happen.
    bool Writes;
    std::vector<std::string> Warnings;
};

// A signed file is still written, as asked; standard error says that the signature no longer
// matches, before (a dry run) or after, and JSON holds the same. The exit status stays 0.
TEST_F(ImageTest, SignedFileIsWrittenAndToldToBeSignedAgain) {
    const std::string voided =
        "the file was signed: its signature no longer matches, and it must be signed again";
    const std::string wouldVoid = "the file is signed: with the new stamp its signature would no "
                                  "longer match, and it would have to be signed again";
    const TWarningCase cases[] = {
        {"set", {"set", "12.34.6"}, true, {voided}},
        {"set --pe-checksum", {"set", "--pe-checksum", "12.34.6"}, true, {voided}},
        {"bump", {"bump"}, true, {voided}},
        {"set --dry-run", {"set", "--dry-run", "12.34.6"}, false, {wouldVoid}},
        {"bump --dry-run", {"bump", "--dry-run"}, false, {wouldVoid}},
    };
    for (const TWarningCase& c : cases) {
        for (const bool asJson : {false, true}) {
            SCOPED_TRACE(c.Name + (asJson ? " --json" : ""));
            MakePeFile(Client, SignedPeFixture(pfPe32, cfValid));
            const TBytes before = ReadAllBytes(Client);
            std::vector<std::string> arguments = c.Arguments;
            if (asJson) {
                arguments.push_back("--json");
            }
            arguments.push_back(Client.string());
            const TChildRun run = RunTool(arguments);
            EXPECT_EQ(run.ExitStatus, 0);
            std::string told;
            for (const std::string& warning : c.Warnings) {
                told += "talmoor-stamp: " + Client.string() + ": warning: " + warning + "\n";
            }
            EXPECT_EQ(run.Err, told);
            if (asJson) {
                const json object = json::parse(run.Out);
                EXPECT_EQ(object["warnings"], json(c.Warnings));
                EXPECT_EQ(object["old"]["pe"]["signed"], true);
            }
            EXPECT_EQ(StampBytesIn(Client), c.Writes ? NewStamp : (TVersionStamp{12345, -24690}));
            if (!c.Writes) {
                EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
            }
        }
    }
}

TEST_F(ImageTest, StampInsideTheHeadersAndTheCertificateTableIsToldWhenWritten) {
    TPeFixture fixture = SignedPeFixture(pfPe32, cfZero);
    fixture.SizeOfHeaders = 0x200000; // holds the check field
    fixture.CertificateOffset = VersionFieldOffset;
    MakePeFile(Client, fixture);
    const TChildRun run = RunTool({"set", "12.34.6", Client.string()});
    EXPECT_EQ(run.ExitStatus, 0);
    const std::string prefix = "talmoor-stamp: " + Client.string() + ": warning: ";
    EXPECT_EQ(run.Err,
              prefix +
                  "the file was signed: its signature no longer matches, and it must be signed "
                  "again\n" +
                  prefix + "the stamp lies inside the PE headers, which writing it changed\n" +
                  prefix +
                  "the stamp lies inside the certificate table, which writing it changed\n");
    EXPECT_EQ(StampBytesIn(Client), NewStamp);
}

struct TChecksumFailureCase {
    std::string Name;
    TPeFixture File;
    int64_t FileSizeLimit; // 0: none
    std::string Message;
    std::string Outcome;
};

// The stamp is whole and flushed before the CheckSum is written: a CheckSum that cannot be written
// is told as such, with exit status 3, and the stamp stays written.
TEST_F(ImageTest, ChecksumThatCannotBeWrittenIsToldWithTheStampWhole) {
    // headers past the stamp, so that a file size limit between the two lets only the stamp through
    TPeFixture pastTheStamp = PeFixtureOf(pfPe32, cfValid);
    pastTheStamp.HeaderOffset = 0x330000;
    TPeFixture underTheStamp = PeFixtureOf(pfPe32, cfZero);
    underTheStamp.HeaderOffset = static_cast<uint32_t>(CheckFieldOffset - 24 - 64);
    const TChecksumFailureCase cases[] = {
        {"write past the file size limit", pastTheStamp, 0x300000,
         "The new stamp was written, but the PE checksum could not be written, and the file's "
         "CheckSum is stale. (File too large)",
         "pe-checksum-write-failed"},
        {"CheckSum field under the check field", underTheStamp, 0,
         "The new stamp was written, but the PE checksum cannot be written: its CheckSum field "
         "lies inside the stamp.",
         "pe-checksum-overlaps-stamp"},
    };
    for (const TChecksumFailureCase& c : cases) {
        for (const bool asJson : {false, true}) {
            SCOPED_TRACE(c.Name + (asJson ? " --json" : ""));
            MakePeFile(Client, c.File);
            const TBytes expected = WithStampBytes(ReadAllBytes(Client), NewStamp);
            std::vector<std::string> arguments{"set", "--pe-checksum", "12.34.6", Client.string()};
            if (asJson) {
                arguments.insert(arguments.begin() + 1, "--json");
            }
            const int64_t limit = c.FileSizeLimit;
            const TChildRun run =
                RunTool(arguments, [limit] { return limit == 0 || LowerFileSizeLimit(limit); });
            EXPECT_EQ(run.ExitStatus, 3);
            const std::string failure = "talmoor-stamp: " + Client.string() + ": " + c.Message;
            EXPECT_TRUE(run.Err.ends_with(failure + "\n")) << run.Err;
            if (asJson) {
                const json object = json::parse(run.Out);
                EXPECT_EQ(object["outcome"], c.Outcome);
                EXPECT_EQ(object["message"], c.Message);
            } else {
                EXPECT_EQ(run.Out, "");
            }
            EXPECT_EQ(FirstDifferingByte(expected, ReadAllBytes(Client)), "");
        }
    }
}

// A CheckSum past the file size limit fails the dry run as it fails set, the stamp itself
// writable; nothing is written.
TEST_F(ImageTest, DryRunFailsWhereTheChecksumWriteWould) {
    TPeFixture pastTheStamp = PeFixtureOf(pfPe32, cfValid);
    pastTheStamp.HeaderOffset = 0x330000;
    MakePeFile(Client, pastTheStamp);
    const TBytes before = ReadAllBytes(Client);
    const TChildRun run = RunTool({"set", "--dry-run", "--pe-checksum", "12.34.6", Client.string()},
                                  [] { return LowerFileSizeLimit(0x300000); });
    EXPECT_EQ(run.ExitStatus, 3);
    EXPECT_EQ(run.Out, "");
    // after the warning that the stamp lies inside the headers, which reach past it here
    EXPECT_TRUE(run.Err.ends_with("talmoor-stamp: " + Client.string() +
                                  ": The new stamp can be written, but the PE checksum could not "
                                  "be written, and the file's CheckSum would be stale. (File too "
                                  "large)\n"))
        << run.Err;
    EXPECT_EQ(FirstDifferingByte(before, ReadAllBytes(Client)), "");
}

} // namespace
