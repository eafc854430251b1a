#pragma once
// What the stamp file tests of every platform share: a fresh folder for each test, the check
// that a path cannot be opened, and a replacement that does something of the test's between the
// read and the write.

#include "ImageStamp.h"
#include "StampError.h"
#include "StampFile.h"

#include "FolderFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using StampFileFixture = FolderFixture;

// Neither operation opens the path; the read tells why, and the write creates nothing.
inline void ExpectOpenFails(const std::filesystem::path& path) {
    SCOPED_TRACE(path);
    TVersionStamp stamp{7, 7};
    const TStampOutcome read = ReadStamp(path, stamp);
    EXPECT_EQ(read.Result, saOpenFailed);
    EXPECT_TRUE(read.Reason) << "the reason is told";
    EXPECT_EQ(stamp, (TVersionStamp{7, 7}));
    EXPECT_EQ(WriteStamp(path, {1000, -2000}).Result, saOpenFailed);
}

// Replaces the stamp as talmoor-stamp's set does, without a CheckSum: `agree`, once the stamp is
// read, runs under the lock and says whether `next` is written.
inline TStampReplacement ReplaceStampIf(const std::filesystem::path& path,
                                        const TVersionStamp& next,
                                        const std::function<bool(const TVersionStamp&)>& agree) {
    const TStampRule rule = [&](const TVersionStamp& previous) -> std::optional<TVersionStamp> {
        return agree(previous) ? std::optional(next) : std::nullopt;
    };
    return ReplaceImageStamp(path, rule, false).Stamp;
}
