/*
 * Turns a typed version into its number: the text is split at its dots, the count of parts chooses
 * release or beta, and each part is looked up among its selector's items. The indexes found, not
 * the digits themselves, are what ReleaseVersion and BetaVersion combine.
 */
#include "VersionArgument.h"

#include "VersionStamp.h"

#include <vector>

namespace {

std::vector<std::string_view> SplitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dot = text.find('.', start);
        // Without a further dot the length is still larger than what remains, so substr takes the
        // rest. Empty parts are kept: "12..5" gives "12", "" and "5".
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Each part must be exactly one of the selector's item texts, so the accepted spellings can
// never drift from what the window offers.
std::optional<int32_t> IndexOfItem(TSelector selector, std::string_view text) {
    for (int32_t index = 0; index < SelectorItemCount(selector); ++index) {
        if (SelectorItemText(selector, index) == text) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<int32_t> ParseRelease(const std::vector<std::string_view>& parts) {
    const auto vendor = IndexOfItem(seReleaseVendor, parts[0]);
    const auto major = IndexOfItem(seReleaseMajor, parts[1]);
    const auto minor = IndexOfItem(seReleaseMinor, parts[2]);
    // Tests whether an item was found, not its index, since 0 is a valid index.
    if (!vendor || !major || !minor) {
        return std::nullopt;
    }
    return ReleaseVersion({*vendor, *major, *minor});
}

std::optional<int32_t> ParseBeta(const std::vector<std::string_view>& parts) {
    const auto major = IndexOfItem(seBetaMajor, parts[0]);
    const auto minor = IndexOfItem(seBetaMinor, parts[1]);
    if (!major || !minor) {
        return std::nullopt;
    }
    return BetaVersion({*major, *minor});
}

} // namespace

std::optional<int32_t> ParseVersionArgument(std::string_view text) {
    const std::vector<std::string_view> parts = SplitAtDots(text);
    // The parsers index parts unchecked and rely on these counts.
    switch (parts.size()) {
    case 3:
        return ParseRelease(parts);
    case 2:
        return ParseBeta(parts);
    default:
        return std::nullopt;
    }
}
