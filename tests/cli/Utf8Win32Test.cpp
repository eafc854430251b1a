// UTF-8 output on its way to a console: where a write may end without cutting a character, and
// the buffer that hands whole characters on in UTF-16. What a console shows of talmoor-stamp's
// output is checked by tests/windows/check-stamp-exe.

#include "Utf8Win32.h"

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
        {"lead byte followed by ASCII",
         "\xC3"
         "a",
         2},
        {"too many continuation bytes", "\xC3\xBC\xBC", 3},
    };
    for (const TWholeCase& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(WholeUtf8Length(each.Text), each.Whole);
    }
}

// The chunks a buffer hands over, and the stream that writes into it.
struct TCollected {
    std::vector<std::wstring> Chunks;
    TUtf16Buffer Buffer{[this](std::wstring_view text) {
        Chunks.emplace_back(text);
        return true;
    }};
    std::ostream Stream{&Buffer};
};

TEST(Utf8Win32Test, ACharacterCutBetweenWritesIsHandedOnWhole) {
    TCollected collected;
    // ü is C3 BC and € is E2 82 AC.
    const std::pair<const char*, std::vector<std::wstring>> writes[] = {
        {"spiel-\xC3", {L"spiel-"}},
        {"\xBC \xE2", {L"spiel-", L"\u00FC "}},
        {"\x82", {L"spiel-", L"\u00FC "}},
        {"\xAC.", {L"spiel-", L"\u00FC ", L"\u20AC."}},
    };
    for (const auto& [bytes, chunks] : writes) {
        SCOPED_TRACE(bytes);
        collected.Stream << bytes << std::flush;
        EXPECT_EQ(collected.Chunks, chunks);
    }
    EXPECT_TRUE(collected.Stream.good());
}

TEST(Utf8Win32Test, AFullBufferCutsNoCharacter) {
    TCollected collected;
    std::wstring expected;
    for (int count = 0; count < 3000; ++count) {
        collected.Stream << "\xC3\xBC\xE2\x82\xAC" << 'a';
        expected += L"\u00FC\u20ACa";
    }
    collected.Stream.flush();
    std::wstring handedOn;
    for (const std::wstring& chunk : collected.Chunks) {
        handedOn += chunk;
    }
    EXPECT_GT(collected.Chunks.size(), 2u) << "the text is longer than the buffer";
    EXPECT_EQ(handedOn, expected);
}

// The test runs with its output led into a pipe, which goes on getting the bytes as they are.
TEST(Utf8Win32Test, OutputToAPipeKeepsItsBuffer) {
    std::streambuf* const output = std::cout.rdbuf();
    std::streambuf* const errors = std::cerr.rdbuf();
    const TConsoleText console;
    EXPECT_EQ(std::cout.rdbuf(), output);
    EXPECT_EQ(std::cerr.rdbuf(), errors);
}

TEST(Utf8Win32Test, AFailingSinkFailsTheStream) {
    TUtf16Buffer buffer([](std::wstring_view) { return false; });
    std::ostream stream(&buffer);
    stream << "spiel-\xC3\xBC" << std::flush;
    EXPECT_TRUE(stream.bad());
}

} // namespace
