// UTF-8 output on its way to a console: where a write may end without cutting a character.

#include "Utf8Win32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct TWholeCase {
    const char* Name;
    std::string_view Text;
    size_t Whole;
};

TEST(Utf8Win32Test, ACharacterCutBetweenTwoWritesWaitsForItsLastBytes) {
    // ü is C3 BC, ク is E3 82 AF, 💾 is F0 9F 92 BE.
    const TWholeCase cases[] = {
        {"empty", "", 0},
        {"ASCII", "game.exe", 8},
        {"two-byte character whole", "g\xC3\xBC", 3},
        {"two-byte character cut", "g\xC3", 1},
        {"three-byte character whole", "\xE3\x82\xAF", 3},
        {"three-byte character cut after one", "a\xE3", 1},
        {"three-byte character cut after two", "a\xE3\x82", 1},
        {"four-byte character whole", "\xF0\x9F\x92\xBE", 4},
        {"four-byte character cut after three", "ab\xF0\x9F\x92", 2},
        {"cut character after a whole one", "\xC3\xBC\xF0\x9F", 2},
        {"stray continuation byte", "a\x80", 2},
        {"continuation bytes only", "\x80\x80\x80\x80", 4},
        {"byte no character starts with", "a\xFF", 2},
        {"lead byte followed by ASCII", "\xC3" "a", 2},
        {"too many continuation bytes", "\xC3\xBC\xBC", 3},
    };
    for (const TWholeCase& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(WholeUtf8Length(each.Text), each.Whole);
    }
}

} // namespace
