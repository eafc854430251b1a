#pragma once
// The numbers of a version stamp: how selector positions become a version number, how the check
// value follows from it, and how a stored number is split back into selector positions.
// All arithmetic is on signed 32-bit values that wrap on overflow and divide toward zero.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct TVersionStamp {
    int32_t Version = 0;
    int32_t Check = 0;

    friend bool operator==(const TVersionStamp&, const TVersionStamp&) = default;
};

enum TStampKind { skRelease, skBeta };

// Selector indexes; -1 stands for a selector that shows no item.
struct TReleaseParts {
    int32_t VendorIndex = 0;
    int32_t MajorIndex = 0;
    int32_t MinorIndex = 0;

    friend bool operator==(const TReleaseParts&, const TReleaseParts&) = default;
};

struct TBetaParts {
    int32_t MajorIndex = 0;
    int32_t MinorIndex = 0;

    friend bool operator==(const TBetaParts&, const TBetaParts&) = default;
};

// The selectors' indexes of one kind, as the window's selectors hold them.
using TSelection = std::variant<TReleaseParts, TBetaParts>;

enum TSelector { seReleaseVendor, seReleaseMajor, seReleaseMinor, seBetaMajor, seBetaMinor };

// Every release number is at least this, every beta number below it.
constexpr int32_t FirstReleaseVersion = 1000;
// The largest number the selectors compose, 99.99.9.
constexpr int32_t LastReleaseVersion = 99999;

int32_t ReleaseVersion(const TReleaseParts& parts);
int32_t BetaVersion(const TBetaParts& parts);
int32_t CheckValueOf(int32_t version);
bool StampMatches(const TVersionStamp& stamp);
TStampKind StampKindOf(int32_t version);
TReleaseParts SplitRelease(int32_t version);
TBetaParts SplitBeta(int32_t version);

// How many items a selector's list holds, and their texts in order.
int32_t SelectorItemCount(TSelector selector);
std::vector<std::string> SelectorItems(TSelector selector);
// The text a selector shows at that index; empty where the index lies outside its list,
// as a drop-down list that shows no item.
std::string SelectorItemText(TSelector selector, int32_t index);
// A selection as the window's label shows it, e.g. "Ver: 12.34.5" or "Ver: 3.07b": the texts
// the selectors show at those indexes, joined by full stops. An index that shows no item adds
// nothing, while its full stop stays.
std::string SelectionText(const TSelection& selection);
// The version number a selection stands for (ReleaseVersion or BetaVersion).
int32_t SelectionVersion(const TSelection& selection);
// The selection a stored version number shows in the selectors of its kind.
TSelection SelectionOf(int32_t version);
// The version as the window's label shows it: the text of its selection.
std::string VersionText(int32_t version);
// The version a text names, written as the label shows it without "Ver: ": a release "V.MM.m"
// (e.g. "12.34.5") or a beta "M.MMb" ("3.07b"), each part exactly one of its selector's item
// texts, so that the spellings taken never drift from what the window offers. Any other text,
// including one the selectors could not show, gives nothing.
std::optional<int32_t> VersionOfText(std::string_view text);
// The versions of a kind that the selectors show, from their first items to their last:
// "1.00.0 to 99.99.9", "0.00b to 9.99b".
std::string VersionRangeText(TStampKind kind);
// A selector's first item to its last: "1 to 99" for the release vendor.
std::string SelectorRangeText(TSelector selector);
// The version after this one, of the same kind: its minor one higher, with carry into the major
// (12.34.9 to 12.35.0, 3.99b to 4.00b). A release keeps its vendor, so 12.99.9 has none; nor has
// 9.99b, nor a number that the selectors cannot show.
std::optional<int32_t> NextVersion(int32_t version);
