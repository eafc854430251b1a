#include "VersionStamp.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>

namespace {

struct TReleaseCase {
    TReleaseParts Parts;
    int32_t Version;
};

// The vendor index counts from 0 but the vendor number from 1, hence (vendor + 1) * 1000 + major *
// 10 + minor: {11, 34, 5} gives 12000 + 340 + 5. With no major selected, {0, -1, 0} gives 1000 -
// 10 = 990, which is below the first release number.
TEST(VersionNumbers, ReleaseVersionConcatenatesTheParts) {
    const TReleaseCase cases[] = {
        {{11, 34, 5}, 12345},
        {{0, 0, 0}, 1000},
        {{98, 99, 9}, 99999},
        // A selector that shows no item counts as -1, which may land in the beta range.
        {{-1, 0, 0}, 0},
        {{0, -1, 0}, 990},
        {{-1, -1, -1}, -11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseVersion(c.Parts), c.Version) << c.Version;
    }
}

// This is major * 100 + minor, with no offset as in the release's vendor. With neither index
// selected, -100 - 1 gives -101, where the sweep in EveryComposableVersionMatchesItsCheck starts.
TEST(VersionNumbers, BetaVersionConcatenatesTheParts) {
    EXPECT_EQ(BetaVersion({3, 7}), 307);
    EXPECT_EQ(BetaVersion({0, 0}), 0);
    EXPECT_EQ(BetaVersion({9, 99}), 999);
    EXPECT_EQ(BetaVersion({-1, 0}), -100);
    EXPECT_EQ(BetaVersion({0, -1}), -1);
    EXPECT_EQ(BetaVersion({-1, -1}), -101);
}

// Indexes are passed through unchecked; huge ones wrap modulo 2^32. Each number was worked out
// by hand: (2^31 - 1) * 100 = 50 * 2^32 - 100, (2^31 - 1) * 1000 + 1000 = 500 * 2^32, and so on.
TEST(VersionNumbers, CompositionWrapsInsteadOfOverflowing) {
    const TReleaseCase releases[] = {
        {{INT32_MAX, 0, 0}, 0},
        {{INT32_MIN, 0, 0}, 1000},
        {{0, INT32_MAX, 0}, 990},
        {{0, 0, INT32_MAX}, -2147482649},
    };
    for (const auto& c : releases) {
        EXPECT_EQ(ReleaseVersion(c.Parts), c.Version) << c.Version;
    }
    const std::pair<TBetaParts, int32_t> betas[] = {
        {{INT32_MAX, 0}, -100},
        {{0, INT32_MAX}, INT32_MAX},
        {{INT32_MAX, INT32_MAX}, 2147483547},
        {{21474837, 0}, -2147483596},
    };
    for (const auto& [parts, version] : betas) {
        EXPECT_EQ(BetaVersion(parts), version) << version;
    }
}

TEST(CheckValue, IsMinusTwiceTheVersion) {
    const std::pair<int32_t, int32_t> cases[] = {
        {12345, -24690},
        {1000, -2000},
        {307, -614},
        {0, 0},
        {-1, 2},
        {-101, 202},
        // Doubling wraps at the edges of the 32-bit range.
        {1073741824, INT32_MIN},
        {-1073741824, INT32_MIN},
        {1073741823, -2147483646},
        {INT32_MAX, 2},
        {INT32_MIN, 0},
    };
    for (const auto& [version, check] : cases) {
        EXPECT_EQ(CheckValueOf(version), check) << version;
    }
}

struct TMatchCase {
    int32_t Version;
    int32_t Check;
    bool Matches;
};

// The check is negated, then halved with the fraction dropped, so an odd check can match: -2001
// gives 2001 / 2 = 1000, but -1999 gives 999. For the same reason -1, 0 and 1 all match version 0.
// Negating INT32_MIN wraps to INT32_MIN again, whose half is -1073741824, so it matches that
// version and not the positive one.
TEST(CheckValue, StampMatchesHalvesTheNegatedCheckTowardZero) {
    const TMatchCase cases[] = {
        {1000, -2000, true},
        {1000, -2001, true},
        {1000, -1999, false},
        {1000, 2000, false},
        {0, 0, true},
        {0, -1, true},
        {0, 1, true},
        {0, 2, false},
        {-5, 10, true},
        {-5, 11, true},
        {-5, 9, false},
        {12345, -24690, true},
        {1073741824, INT32_MIN, false},
        {-1073741824, INT32_MIN, true},
        {INT32_MAX, INT32_MIN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StampMatches({c.Version, c.Check}), c.Matches) << c.Version << " " << c.Check;
    }
}

TEST(CheckValue, EveryComposableVersionMatchesItsCheck) {
    for (int32_t version = -101; version <= 99999; ++version) {
        ASSERT_TRUE(StampMatches({version, CheckValueOf(version)})) << version;
    }
    // These are the outermost versions whose check still halves back to them.
    for (int32_t version : {-1073741824, 1073741823}) {
        EXPECT_TRUE(StampMatches({version, CheckValueOf(version)})) << version;
    }
    // Beyond those bounds the doubling has lost the top bit: 1073741824 gets the check INT32_MIN,
    // which halves to -1073741824, and INT32_MAX gets 2, which halves to -1.
    for (int32_t version : {-1073741825, 1073741824, INT32_MAX}) {
        EXPECT_FALSE(StampMatches({version, CheckValueOf(version)})) << version;
    }
}

// The boundary is 1000, the number of the first vendor with major and minor at index 0. Negative
// numbers fall on the beta side.
TEST(StampKind, IsDecidedBySizeAlone) {
    EXPECT_EQ(StampKindOf(999), skBeta);
    EXPECT_EQ(StampKindOf(1000), skRelease);
    EXPECT_EQ(StampKindOf(-1), skBeta);
    EXPECT_EQ(StampKindOf(0), skBeta);
    EXPECT_EQ(StampKindOf(INT32_MIN), skBeta);
    EXPECT_EQ(StampKindOf(INT32_MAX), skRelease);
}

TEST(SplitNumbers, ReleaseSplitsIntoSelectorIndexes) {
    EXPECT_EQ(SplitRelease(12345), (TReleaseParts{11, 34, 5}));
    EXPECT_EQ(SplitRelease(1000), (TReleaseParts{0, 0, 0}));
    EXPECT_EQ(SplitRelease(99999), (TReleaseParts{98, 99, 9}));
    // One past the vendor list: the caller's selector then shows no item.
    EXPECT_EQ(SplitRelease(100000), (TReleaseParts{99, 0, 0}));
}

// Division truncates toward zero and the remainder takes the sign of the number, so -150 splits
// into -1 and -50. Such negative parts are indexes outside the lists, which the label shows as
// nothing.
TEST(SplitNumbers, BetaSplitKeepsTheSignInTheRemainder) {
    EXPECT_EQ(SplitBeta(307), (TBetaParts{3, 7}));
    EXPECT_EQ(SplitBeta(999), (TBetaParts{9, 99}));
    EXPECT_EQ(SplitBeta(0), (TBetaParts{0, 0}));
    EXPECT_EQ(SplitBeta(-5), (TBetaParts{0, -5}));
    EXPECT_EQ(SplitBeta(-150), (TBetaParts{-1, -50}));
    EXPECT_EQ(SplitBeta(-4), (TBetaParts{0, -4}));
}

TEST(SplitNumbers, RoundTripsEveryComposableVersion) {
    for (int32_t version = 1000; version <= 99999; ++version) {
        ASSERT_EQ(ReleaseVersion(SplitRelease(version)), version);
    }
    for (int32_t version = 0; version <= 999; ++version) {
        ASSERT_EQ(BetaVersion(SplitBeta(version)), version);
    }
}

TEST(SplitNumbers, ExtremeValuesDoNotOverflow) {
    // -2147483648 / 1000 is -2147483, and the vendor's offset takes off one more; the remainder
    // -648 splits into -64 and -8.
    EXPECT_EQ(SplitRelease(INT32_MIN), (TReleaseParts{-2147484, -64, -8}));
    EXPECT_EQ(SplitBeta(INT32_MIN), (TBetaParts{-21474836, -48}));
}

struct TItemsCase {
    TSelector Selector;
    size_t Count;
    const char* First;
    const char* Second;
    const char* Last;
};

TEST(SelectorItemLists, FollowTheirRules) {
    const TItemsCase cases[] = {
        {seReleaseVendor, 99, "1", "2", "99"},   {seReleaseMajor, 100, "00", "01", "99"},
        {seReleaseMinor, 10, "0", "1", "9"},     {seBetaMajor, 10, "0", "1", "9"},
        {seBetaMinor, 100, "00b", "01b", "99b"},
    };
    for (const auto& c : cases) {
        const auto items = SelectorItems(c.Selector);
        // A wrong size must end the test here, because the lines below read the first, second and
        // last items without checking that they exist.
        ASSERT_EQ(items.size(), c.Count) << c.Selector;
        EXPECT_EQ(items.front(), c.First);
        EXPECT_EQ(items[1], c.Second);
        EXPECT_EQ(items.back(), c.Last);
    }
    EXPECT_EQ(SelectorItems(seReleaseVendor)[11], "12");
    EXPECT_EQ(SelectorItems(seReleaseMajor)[7], "07");
    EXPECT_EQ(SelectorItems(seBetaMinor)[42], "42b");
}

TEST(SelectorItemLists, IndexOutsideTheListShowsNothing) {
    EXPECT_EQ(SelectorItemText(seReleaseVendor, 99), "");
    EXPECT_EQ(SelectorItemText(seReleaseVendor, -1), "");
    EXPECT_EQ(SelectorItemText(seBetaMinor, 100), "");
    EXPECT_EQ(SelectorItemText(seBetaMinor, INT32_MIN), "");
    EXPECT_EQ(SelectorItemText(seReleaseVendor, 98), "99");
}

TEST(VersionTexts, ReadAsTheLabelShowsThem) {
    const std::pair<int32_t, const char*> cases[] = {
        {12345, "Ver: 12.34.5"},
        {1000, "Ver: 1.00.0"},
        {99999, "Ver: 99.99.9"},
        {307, "Ver: 3.07b"},
        {0, "Ver: 0.00b"},
        {999, "Ver: 9.99b"},
        // Positions outside a list contribute nothing, while the full stops stay.
        {100000, "Ver: .00.0"},
        {-4, "Ver: 0."},
        {-150, "Ver: ."},
    };
    for (const auto& [version, text] : cases) {
        EXPECT_EQ(VersionText(version), text) << version;
    }
}

// The label's text of a selection of indexes: what the selectors show there, an index that
// shows no item adding nothing but its full stop; and the number it stands for.
TEST(SelectionTexts, ReadAsTheSelectorsShowThem) {
    const struct {
        TSelection Selection;
        const char* Text;
        int32_t Version;
    } cases[] = {
        {TReleaseParts{11, 34, 5}, "Ver: 12.34.5", 12345},
        {TReleaseParts{0, 0, 0}, "Ver: 1.00.0", 1000},
        {TReleaseParts{-1, 0, 0}, "Ver: .00.0", 0},
        {TReleaseParts{98, 99, 9}, "Ver: 99.99.9", 99999},
        {TReleaseParts{99, 100, 10}, "Ver: ..", 101010},
        {TBetaParts{3, 7}, "Ver: 3.07b", 307},
        {TBetaParts{0, -1}, "Ver: 0.", -1},
        {TBetaParts{-1, -1}, "Ver: .", -101},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectionText(c.Selection), c.Text) << c.Text;
        EXPECT_EQ(SelectionVersion(c.Selection), c.Version) << c.Text;
    }
    // A stored number shows the selection of its kind.
    EXPECT_EQ(std::get<TReleaseParts>(SelectionOf(12345)), (TReleaseParts{11, 34, 5}));
    EXPECT_EQ(std::get<TBetaParts>(SelectionOf(999)), (TBetaParts{9, 99}));
}

// Adding 1 is not enough at the ends of the lists: 1999 + 1 would change the vendor, and 999 + 1
// would turn a beta into a release, so both have no next version.
TEST(NextVersion, RaisesTheMinorWithCarryIntoTheMajor) {
    const struct {
        int32_t Version;
        std::optional<int32_t> Next;
    } cases[] = {
        {12345, 12346},       // 12.34.5 to 12.34.6
        {12349, 12350},       // 12.34.9 to 12.35.0
        {1000, 1001},         // 1.00.0 to 1.00.1
        {1999, std::nullopt}, // 1.99.9: the vendor never changes
        {12999, std::nullopt},
        {99998, 99999},
        {99999, std::nullopt},
        {307, 308},          // 3.07b to 3.08b
        {399, 400},          // 3.99b to 4.00b
        {0, 1},              // 0.00b to 0.01b
        {998, 999},          // 9.98b to 9.99b
        {999, std::nullopt}, // 9.99b
        // numbers the selectors cannot show
        {-1, std::nullopt},
        {100000, std::nullopt},
        {INT32_MAX, std::nullopt},
        {INT32_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextVersion(c.Version), c.Next) << c.Version;
    }
}

// Over every number the selectors compose, worked out on the selector indexes: the next one
// keeps the kind and the vendor and has the minor one higher, carried into the major, and there
// is none exactly where the carry would leave the major's list.
TEST(NextVersion, FollowsTheSelectorsOfEveryComposableVersion) {
    for (int32_t version = 0; version <= 99999; ++version) {
        SCOPED_TRACE(version);
        const std::optional<int32_t> next = NextVersion(version);
        if (StampKindOf(version) == skRelease) {
            TReleaseParts parts = SplitRelease(version);
            // The carry has to be taken before the minor index is reduced. For 12349 the parts
            // {11, 34, 9} become {11, 35, 0}, which compose to 12350; for 1999 the major index
            // reaches 100, past its list, and no version is expected.
            parts.MajorIndex += (parts.MinorIndex + 1) / 10;
            parts.MinorIndex = (parts.MinorIndex + 1) % 10;
            EXPECT_EQ(next,
                      parts.MajorIndex < 100 ? std::optional(ReleaseVersion(parts)) : std::nullopt);
        } else {
            TBetaParts parts = SplitBeta(version);
            // A beta carries at 100 instead of 10: 399 goes from {3, 99} to {4, 0}, while 999
            // reaches major index 10 and has no successor.
            parts.MajorIndex += (parts.MinorIndex + 1) / 100;
            parts.MinorIndex = (parts.MinorIndex + 1) % 100;
            EXPECT_EQ(next,
                      parts.MajorIndex < 10 ? std::optional(BetaVersion(parts)) : std::nullopt);
        }
    }
}

} // namespace
