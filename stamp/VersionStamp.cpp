#include "VersionStamp.h"

#include <array>
#include <charconv>
#include <span>

namespace {

// Arithmetic goes through unsigned values so that overflow wraps modulo 2^32 instead of being
// undefined; the conversion back to signed is modular since C++20.
uint32_t Bits(int32_t value) {
    return static_cast<uint32_t>(value);
}
int32_t Signed(uint32_t bits) {
    return static_cast<int32_t>(bits);
}

// The largest beta number, 9.99b.
constexpr int32_t LastBetaVersion = FirstReleaseVersion - 1;

struct TSelectorRule {
    int32_t Count;
    int32_t FirstValue; // the number shown by the item at index 0
    int32_t Digits;     // at least this many, with leading zeros
    const char* Suffix; // after the number
};

TSelectorRule RuleOf(TSelector selector) {
    switch (selector) {
    case seReleaseVendor:
        return {99, 1, 1, ""};
    case seReleaseMajor:
        return {100, 0, 2, ""};
    case seReleaseMinor:
    case seBetaMajor:
        return {10, 0, 1, ""};
    case seBetaMinor:
        return {100, 0, 2, "b"};
    }
    return {0, 0, 1, ""};
}

// The number in decimal, padded with zeros to the rule's digits, added to the text.
void AppendNumber(std::string& text, uint32_t number, int32_t digits) {
    // Wider than any rule asks for.
    constexpr std::string_view Zeros = "0000000000";
    std::array<char, 16> decimal{};
    const char* end = std::to_chars(decimal.data(), decimal.data() + decimal.size(), number).ptr;
    const std::string_view written(decimal.data(), static_cast<size_t>(end - decimal.data()));
    const size_t width = digits > 0 ? static_cast<size_t>(digits) : 0;
    if (written.size() < width) {
        text += Zeros.substr(0, width - written.size());
    }
    text += written;
}

// An item's text added to the text; nothing for an index the selector does not have.
void AppendSelectorItem(std::string& text, TSelector selector, int32_t index) {
    const TSelectorRule rule = RuleOf(selector);
    if (index < 0 || index >= rule.Count) {
        return;
    }
    AppendNumber(text, Bits(rule.FirstValue + index), rule.Digits);
    text += rule.Suffix;
}

// The selectors of a kind, in the order its text joins their items.
constexpr std::array<TSelector, 3> ReleaseSelectors{seReleaseVendor, seReleaseMajor,
                                                    seReleaseMinor};
constexpr std::array<TSelector, 2> BetaSelectors{seBetaMajor, seBetaMinor};

std::span<const TSelector> SelectorsOf(TStampKind kind) {
    if (kind == skRelease)
        return ReleaseSelectors;
    return BetaSelectors;
}

std::vector<std::string_view> SplitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

std::optional<int32_t> IndexOfItem(TSelector selector, std::string_view text) {
    for (int32_t index = 0; index < SelectorItemCount(selector); ++index)
        if (SelectorItemText(selector, index) == text)
            return index;
    return std::nullopt;
}

// The selectors' indexes of the parts, one part for each selector of the kind; nothing where a
// part is none of its selector's items.
std::optional<std::vector<int32_t>> IndexesOf(std::span<const TSelector> selectors,
                                              const std::vector<std::string_view>& parts) {
    std::vector<int32_t> indexes;
    for (size_t part = 0; part < selectors.size(); ++part) {
        const std::optional<int32_t> index = IndexOfItem(selectors[part], parts[part]);
        if (!index)
            return std::nullopt;
        indexes.push_back(*index);
    }
    return indexes;
}

// The items of a kind's selectors at the first index, or at each one's last, joined as the label
// joins them.
std::string EndItemsText(TStampKind kind, bool last) {
    std::string text;
    for (const TSelector selector : SelectorsOf(kind)) {
        if (!text.empty())
            text += '.';
        text += SelectorItemText(selector, last ? SelectorItemCount(selector) - 1 : 0);
    }
    return text;
}

} // namespace

int32_t ReleaseVersion(const TReleaseParts& parts) {
    return Signed(Bits(parts.VendorIndex) * 1000u + Bits(parts.MajorIndex) * 10u +
                  Bits(parts.MinorIndex) + 1000u);
}

int32_t BetaVersion(const TBetaParts& parts) {
    return Signed(Bits(parts.MajorIndex) * 100u + Bits(parts.MinorIndex));
}

int32_t CheckValueOf(int32_t version) {
    return Signed(0u - 2u * Bits(version));
}

bool StampMatches(const TVersionStamp& stamp) {
    const int32_t negated = Signed(0u - Bits(stamp.Check));
    return negated / 2 == stamp.Version;
}

TStampKind StampKindOf(int32_t version) {
    return version >= FirstReleaseVersion ? skRelease : skBeta;
}

// Division and remainder truncate toward zero, so a negative number splits into non-positive
// parts, as the stored numbers are meant to be read.
TReleaseParts SplitRelease(int32_t version) {
    return {version / 1000 - 1, version % 1000 / 10, version % 10};
}

TBetaParts SplitBeta(int32_t version) {
    return {version / 100, version % 100};
}

std::string SelectorItemText(TSelector selector, int32_t index) {
    std::string text;
    AppendSelectorItem(text, selector, index);
    return text;
}

int32_t SelectorItemCount(TSelector selector) {
    return RuleOf(selector).Count;
}

std::vector<std::string> SelectorItems(TSelector selector) {
    std::vector<std::string> items;
    const int32_t count = SelectorItemCount(selector);
    items.reserve(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        items.push_back(SelectorItemText(selector, index));
    }
    return items;
}

// Made in one string: every line of a batch tells a version.
std::string SelectionText(const TSelection& selection) {
    std::string text = "Ver: ";
    if (const auto* beta = std::get_if<TBetaParts>(&selection)) {
        AppendSelectorItem(text, seBetaMajor, beta->MajorIndex);
        text += '.';
        AppendSelectorItem(text, seBetaMinor, beta->MinorIndex);
        return text;
    }
    const auto& release = std::get<TReleaseParts>(selection);
    AppendSelectorItem(text, seReleaseVendor, release.VendorIndex);
    text += '.';
    AppendSelectorItem(text, seReleaseMajor, release.MajorIndex);
    text += '.';
    AppendSelectorItem(text, seReleaseMinor, release.MinorIndex);
    return text;
}

int32_t SelectionVersion(const TSelection& selection) {
    if (const auto* beta = std::get_if<TBetaParts>(&selection))
        return BetaVersion(*beta);
    return ReleaseVersion(std::get<TReleaseParts>(selection));
}

TSelection SelectionOf(int32_t version) {
    if (StampKindOf(version) == skBeta)
        return SplitBeta(version);
    return SplitRelease(version);
}

std::string VersionText(int32_t version) {
    return SelectionText(SelectionOf(version));
}

std::optional<int32_t> NextVersion(int32_t version) {
    // A release's last three digits are its major and minor, so adding one carries the minor into
    // the major; when those read 999, the carry would reach the vendor.
    const bool lastOfItsKind = StampKindOf(version) == skRelease
                                   ? version > LastReleaseVersion || version % 1000 == 999
                                   : version < 0 || version >= LastBetaVersion;
    if (lastOfItsKind) {
        return std::nullopt;
    }
    return version + 1;
}

std::optional<int32_t> VersionOfText(std::string_view text) {
    const std::vector<std::string_view> parts = SplitAtDots(text);
    for (const TStampKind kind : {skRelease, skBeta}) {
        const std::span<const TSelector> selectors = SelectorsOf(kind);
        if (parts.size() != selectors.size())
            continue;
        const std::optional<std::vector<int32_t>> indexes = IndexesOf(selectors, parts);
        if (!indexes)
            return std::nullopt;
        const std::vector<int32_t>& at = *indexes;
        return kind == skRelease ? ReleaseVersion({at[0], at[1], at[2]})
                                 : BetaVersion({at[0], at[1]});
    }
    return std::nullopt;
}

std::string VersionRangeText(TStampKind kind) {
    return EndItemsText(kind, false) + " to " + EndItemsText(kind, true);
}

std::string SelectorRangeText(TSelector selector) {
    return SelectorItemText(selector, 0) + " to " +
           SelectorItemText(selector, SelectorItemCount(selector) - 1);
}
