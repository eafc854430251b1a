// The sum behind the PE CheckSum, which adds words in vector-sized stretches, against the plain
// sum of one word at a time: every length around the stretches' ends, every alignment of the
// bytes in memory, and words all 0xFFFF, the largest a 32-bit stretch must hold.

#include "PeImage.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

uint64_t PlainWordsTotal(const unsigned char* bytes, size_t count) {
    uint64_t total = 0;
    for (size_t at = 0; at < count; at += 2) {
        total += bytes[at] | (at + 1 < count ? uint64_t{bytes[at + 1]} << 8 : 0);
    }
    return total;
}

TEST(WordSumTest, SameAsThePlainSumForEveryLengthAndAlignment) {
    constexpr size_t Stretch = size_t{2} << 16; // the bytes of 65,536 words
    const size_t lengths[] = {
        0,           1,       2,           3,           15,          16,
        17,          31,      33,          4095,        65536,       65537,
        Stretch - 1, Stretch, Stretch + 1, Stretch + 2, 2 * Stretch, 3 * Stretch + 5};
    TBytes bytesOfChance(3 * Stretch + 5 + 16);
    std::mt19937 generator(20270103);
    for (unsigned char& byte : bytesOfChance) {
        byte = static_cast<unsigned char>(generator());
    }
    const TBytes random = bytesOfChance;
    const TBytes allOnes(random.size(), 0xFF);
    for (const TBytes* bytes : {&random, &allOnes}) {
        for (const size_t length : lengths) {
            for (size_t alignment = 0; alignment < 16; ++alignment) {
                SCOPED_TRACE(testing::Message() << (bytes == &allOnes ? "all 0xFF, " : "random, ")
                                                << length << " bytes at +" << alignment);
                const unsigned char* start = bytes->data() + alignment;
                EXPECT_EQ(WordsTotal(start, length), PlainWordsTotal(start, length));
            }
        }
    }
}

} // namespace
