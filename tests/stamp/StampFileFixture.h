#pragma once
// What the stamp file tests of every platform share: a fresh folder for each test, and the
// size of the shortest file that holds a whole stamp.

#include "StampFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

constexpr int64_t FileEndingWithVersion = VersionFieldOffset + StampFieldSize;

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
