// The version written as the label shows it, read back; and the ranges the selectors show.

#include "VersionStamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TVersionCase {
    std::string Text;
    int32_t Expected;
};

TEST(VersionTextTest, AcceptsWhatTheSelectorsShow) {
    const TVersionCase cases[] = {
        {"1.00.0", 1000}, {"99.99.9", 99999}, {"12.34.5", 12345},
        {"9.09.1", 9091}, {"10.00.0", 10000}, {"0.00b", 0},
        {"9.99b", 999},   {"3.07b", 307},     {"0.10b", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(VersionOfText(c.Text), c.Expected);
    }
}

TEST(VersionTextTest, RefusesEverythingElse) {
    const std::string cases[] = {
        // numbers outside the selectors' lists
        "0.00.0",
        "100.00.0",
        "-1.00.0",
        "10.00b",
        "-0.00b",
        // wrong number of digits or leading zeros
        "1.0.0",
        "1.000.0",
        "01.00.0",
        "1.00.00",
        "3.7b",
        "3.007b",
        "03.07b",
        // wrong spelling of the beta mark, or a mark on a release
        "3.07B",
        "3.07",
        "3.07bb",
        "1.00.0b",
        "3.b07",
        // stray characters, spaces and separators
        "",
        " 1.00.0",
        "1.00.0 ",
        "1.00.0x",
        "+1.00.0",
        "1,00,0",
        "1..00.0",
        "1.00.",
        ".00.0",
        "1.00.0.0",
        "12345",
        "307",
        "Ver: 12.34.5",
        std::string("1.00.0\0", 7),
        "1.0\n0.0",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(VersionOfText(text), std::nullopt);
    }
}

// The label's text of a version gives that version back.
void ExpectRoundTrip(int32_t version) {
    const std::string text = VersionText(version).substr(std::string("Ver: ").size());
    EXPECT_EQ(VersionOfText(text), version) << '"' << text << '"';
}

// Every item of every selector takes part: all betas, and each vendor with each major.
TEST(VersionTextTest, RoundTripsWhatTheLabelShows) {
    for (int32_t version = 0; version < FirstReleaseVersion; ++version) {
        ExpectRoundTrip(version);
    }
    for (int32_t vendor = 0; vendor < 99; ++vendor) {
        for (int32_t major = 0; major < 100; ++major) {
            ExpectRoundTrip(ReleaseVersion({vendor, major, (vendor + major) % 10}));
        }
    }
}

TEST(VersionTextTest, RangesRunFromTheSelectorsFirstItemsToTheirLast) {
    EXPECT_EQ(VersionRangeText(skRelease), "1.00.0 to 99.99.9");
    EXPECT_EQ(VersionRangeText(skBeta), "0.00b to 9.99b");
    EXPECT_EQ(SelectorRangeText(seReleaseVendor), "1 to 99");
}

} // namespace
