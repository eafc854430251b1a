#include "FileVerdict.h"

#include "ImageReport.h"
#include "StampMessages.h"

namespace {

TVerdictKind KindOf(const TFileReport& report) {
    if (FinalOutcome(report).Result != saOk) {
        return vkFailed;
    }
    if (report.LeftAlone) {
        return vkLeftAlone;
    }
    return ChecksumFailed(report) ? vkChecksumFailed : vkDone;
}

// Show judges the stamp it found (and, with --expect, its version); set and bump judge none, as
// they leave a consistent stamp behind or, guarded, the old one untouched.
bool Disappoints(const TFileReport& report) {
    return report.Command == cmShow &&
           (!StampMatches(report.Old) || (report.Expected && !HoldsExpected(report)));
}

} // namespace

TFileVerdict VerdictOf(const TFileReport& report) {
    const TVerdictKind kind = KindOf(report);
    switch (kind) {
    case vkFailed:
    case vkChecksumFailed:
        return {kind, esFailed};
    case vkLeftAlone:
        return {kind, esInconsistent};
    case vkDone:
        break;
    }
    return {kind, Disappoints(report) ? esInconsistent : esOk};
}

std::string LeftAloneText(const TFileReport& report) {
    if (StampMatches(report.Old)) {
        // Only bump leaves a consistent stamp alone: one without a next version.
        const int32_t version = report.Old.Version;
        const bool lastOfItsVendor =
            StampKindOf(version) == skRelease && version <= LastReleaseVersion;
        return "Left alone: " + VersionText(version) + " (" + KindName(version) +
               ") has no next version" +
               (lastOfItsVendor ? ", as bump never changes the vendor" : "");
    }
    return std::string(StampMessageFor(soReadMismatch).Text) + " Left alone: it holds " +
           StampText(report.Old) + (report.Command == cmSet ? "; --force overwrites it" : "");
}
