#pragma once
// What the stamp file tests of every platform share: a fresh folder for each test, and the
// check that a path cannot be opened.

#include "StampError.h"
#include "StampFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

class StampFileFixture : public ::testing::Test {
protected:
    TTempDir Dir;
};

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
