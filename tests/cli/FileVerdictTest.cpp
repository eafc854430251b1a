// Each file's verdict, decided once from its report: what kind of line it gets and the exit
// status it gives, for every road a report can take.

#include "FileVerdict.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const TVersionStamp Consistent{12345, -24690};

struct TVerdictCase {
    const char* Name;
    std::function<void(TFileReport&)> Report; // changes to a show that read a consistent stamp
    TVerdictKind Kind;
    TExitStatus Status;
};

// A set that read the consistent stamp and wrote another one.
void Written(TFileReport& report) {
    report.Command = cmSet;
    report.New = TVersionStamp{1000, -2000};
    report.Write = TStampOutcome{};
}

TPeChecksumWrite ChecksumOf(TPeChecksumResult result) {
    TPeChecksumWrite checksum;
    checksum.Result = result;
    return checksum;
}

TEST(FileVerdictTest, EachReportHasOneVerdict) {
    const TVerdictCase cases[] = {
        {"show, consistent", [](TFileReport&) {}, vkDone, esOk},
        {"show, inconsistent", [](TFileReport& r) { r.Old.Check = 7; }, vkDone, esInconsistent},
        {"show, the expected version", [](TFileReport& r) { r.Expected = 12345; }, vkDone, esOk},
        {"show, not the expected version", [](TFileReport& r) { r.Expected = 1000; }, vkDone,
         esInconsistent},
        {"show, open failed", [](TFileReport& r) { r.Read.Result = saOpenFailed; }, vkFailed,
         esFailed},
        {"set, written", Written, vkDone, esOk},
        {"set, left alone",
         [](TFileReport& r) {
             r.Command = cmSet;
             r.Old.Check = 7;
             r.LeftAlone = true;
         },
         vkLeftAlone, esInconsistent},
        {"bump, no next version",
         [](TFileReport& r) {
             r.Command = cmBump;
             r.LeftAlone = true;
         },
         vkLeftAlone, esInconsistent},
        {"set, write failed",
         [](TFileReport& r) {
             Written(r);
             r.Write->Result = saWriteFailed;
             r.Checksum = ChecksumOf(pwPlanned);
         },
         vkFailed, esFailed},
        {"set, checksum write failed",
         [](TFileReport& r) {
             Written(r);
             r.Checksum = ChecksumOf(pwWriteFailed);
         },
         vkChecksumFailed, esFailed},
        {"set, checksum written",
         [](TFileReport& r) {
             Written(r);
             r.Checksum = ChecksumOf(pwWritten);
         },
         vkDone, esOk},
        {"dry run, would write",
         [](TFileReport& r) {
             Written(r);
             r.DryRun = true;
             r.Write.reset();
         },
         vkDone, esOk},
        {"dry run, the write would find no room",
         [](TFileReport& r) {
             Written(r);
             r.DryRun = true;
             r.Write->Result = saWriteFailed;
         },
         vkFailed, esFailed},
        {"dry run, the checksum's write would find no room",
         [](TFileReport& r) {
             Written(r);
             r.DryRun = true;
             r.Write.reset();
             r.Checksum = ChecksumOf(pwWriteFailed);
         },
         vkChecksumFailed, esFailed},
    };
    for (const TVerdictCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFileReport report;
        report.Old = Consistent;
        c.Report(report);
        const TFileVerdict verdict = VerdictOf(report);
        EXPECT_EQ(verdict.Kind, c.Kind);
        EXPECT_EQ(verdict.Status, c.Status);
    }
}

} // namespace
