// The version text parser on any text: a text it takes is one the window's label shows, exactly
// ("Ver: " and the text), and a number shown in the selectors reads back from its own text.
//
// Input: the text; its first four bytes also as a version number (little-endian).

#include "FuzzCheck.h"
#include "VersionStamp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view LabelPrefix = "Ver: ";

// A number to text and back: where the text reads as a version at all, it is the same number.
void NumberRoundTrip(int32_t version) {
    const std::string text = VersionText(version);
    Require(text.starts_with(LabelPrefix), "a version's text starts as the label does");
    const std::optional<int32_t> back = VersionOfText(text.substr(LabelPrefix.size()));
    if (back) {
        Require(*back == version, "a version's text reads back as the same number");
    }
    const bool shown = (version >= 0 && version <= 999) ||
                       (version >= FirstReleaseVersion && version <= LastReleaseVersion);
    Require(back.has_value() == shown, "exactly the versions the selectors show read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<int32_t> version = VersionOfText(text)) {
        Require(VersionText(*version) == std::string(LabelPrefix) + std::string(text),
                "a text taken is the label's text of its number");
    }
    if (size >= sizeof(int32_t)) {
        int32_t version = 0;
        std::memcpy(&version, data, sizeof version);
        NumberRoundTrip(version);
    }
    return 0;
}
