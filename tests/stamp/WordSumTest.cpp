// The sum behind the PE CheckSum, which adds words in vector-sized stretches, against the plain
// sum of one word at a time, by each adder the processor offers: every length around the
// vectors' and the stretches' ends, every alignment of the bytes in memory within the widest
// vector, and words all 0xFFFF, the largest a 32-bit stretch must hold.

#include "TestFiles.h"
#include "WordsTotal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

uint64_t PlainWordsTotal(const unsigned char* bytes, size_t count) {
    uint64_t total = 0;
    for (size_t at = 0; at < count; at += 2) {
        total += bytes[at] | (at + 1 < count ? uint64_t{bytes[at + 1]} << 8 : 0);
    }
    return total;
}

// Named in the order of TWordAdder.
const char* const AdderNames[] = {"plain", "SSE2", "AVX2", "AVX-512"};

TEST(WordSumTest, SameAsThePlainSumForEveryLengthAndAlignment) {
    constexpr size_t Stretch = size_t{2} << 16; // the bytes of 65,536 words
    constexpr size_t Widest = 64;               // the bytes of the widest vector, AVX-512's
    // the bytes of a round of four sums side by side: AVX2's, then AVX-512's
    constexpr size_t Round = 128;
    constexpr size_t WideRound = 256;
    // each length just below, at and just above the end of a vector, a round or a stretch, and
    // one of an odd number of bytes past the next AVX2 round
    const size_t ends[] = {16, 32, 64, Round, WideRound, 4096, Stretch, 2 * Stretch, 3 * Stretch};
    std::vector<size_t> lengths = {0, 1, 2, 3};
    for (const size_t end : ends) {
        lengths.insert(lengths.end(), {end - 1, end, end + 1, end + 2, end + Round + 33});
    }
    TBytes bytesOfChance(3 * Stretch + Round + 33 + Widest);
    std::mt19937 generator(20270103);
    for (unsigned char& byte : bytesOfChance) {
        byte = static_cast<unsigned char>(generator());
    }
    const TBytes random = bytesOfChance;
    const TBytes allOnes(random.size(), 0xFF);
    for (const TWordAdder adder : WordAdders()) {
        for (const TBytes* bytes : {&random, &allOnes}) {
            for (const size_t length : lengths) {
                for (size_t alignment = 0; alignment < Widest; ++alignment) {
                    SCOPED_TRACE(testing::Message()
                                 << AdderNames[adder] << ", "
                                 << (bytes == &allOnes ? "all 0xFF, " : "random, ") << length
                                 << " bytes at +" << alignment);
                    const unsigned char* start = bytes->data() + alignment;
                    EXPECT_EQ(WordsTotalBy(adder, start, length), PlainWordsTotal(start, length));
                }
            }
        }
    }
}

} // namespace
