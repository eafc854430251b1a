// The sum behind the PE CheckSum, which adds words in vector-sized stretches, against the plain
// sum of one word at a time, by each adder the processor offers: every length around the
// vectors' and the stretches' ends, every alignment of the bytes in memory within the widest
// vector, and words all 0xFFFF, the largest a 32-bit stretch must hold. Then the read of a file
// large enough to be shared by two threads: every word added once, laid bytes and the CheckSum
// field's bytes taken wherever the parts of the read meet, and a file cut short a failure.

#include "FolderFixture.h"
#include "PeImage.h"
#include "RawFile.h"
#include "WordsTotal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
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

// A sparse file of that size with a few bytes planted, zero elsewhere: at the file's two ends,
// in its middle, and on each side of every MiB, where the blocks and the runs that the threads
// take in turn meet.
struct TPlantedFile {
    int64_t Size = 0;
    std::vector<int64_t> Offsets;
    uint64_t WordsTotal = 0; // of the planted bytes, each as the low or high byte of its word
};

unsigned char PlantedByte(int64_t offset) {
    return static_cast<unsigned char>(offset % 251 + 1);
}

// What a byte at offset adds to the words' total.
uint64_t WordShare(int64_t offset, unsigned char byte) {
    return uint64_t{byte} << (offset % 2 != 0 ? 8 : 0);
}

TPlantedFile MakePlantedFile(const std::filesystem::path& path, int64_t size) {
    TPlantedFile planted{size, {0, 1, size / 2 - 1, size / 2, size - 2, size - 1}, 0};
    for (int64_t mebibyte = int64_t{1} << 20; mebibyte < size; mebibyte += int64_t{1} << 20) {
        planted.Offsets.insert(planted.Offsets.end(), {mebibyte - 1, mebibyte});
    }
    std::sort(planted.Offsets.begin(), planted.Offsets.end());
    planted.Offsets.erase(std::unique(planted.Offsets.begin(), planted.Offsets.end()),
                          planted.Offsets.end());
    MakeSparseFile(path, size);
    for (const int64_t offset : planted.Offsets) {
        WriteBytesAt(path, offset, {PlantedByte(offset)});
        planted.WordsTotal += WordShare(offset, PlantedByte(offset));
    }
    return planted;
}

using SharedReadTest = FolderFixture;

TEST_F(SharedReadTest, EveryWordIsAddedOnceAndEveryLaidByteTaken) {
    constexpr int64_t MiB = int64_t{1} << 20;
    struct TCase {
        std::string Name;
        int64_t Size;
        int64_t LaidOffset; // four bytes laid over the file, taken as the CheckSum field too
    };
    const TCase cases[] = {
        {"odd length, laid bytes across a MiB", SharedReadSize + 1, 3 * MiB - 2},
        {"laid bytes at an odd offset across a MiB", SharedReadSize + 2 * MiB + 2, 5 * MiB - 1},
        {"laid bytes across the middle", SharedReadSize + 6, (SharedReadSize + 6) / 2 - 3},
        {"laid bytes at the end", SharedReadSize + 5 * MiB + 3, SharedReadSize + 5 * MiB - 1},
    };
    const TStampFieldBytes laidBytes{0xA1, 0xB2, 0xC3, 0xD4};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlantedFile planted = MakePlantedFile(Client, c.Size);
        TRawFile file;
        ASSERT_FALSE(file.Open(Client, TRawFile::fmRead));
        const TFileView asFound(file);
        const TFileView laid(file, {{c.LaidOffset, laidBytes}});
        TWordSum foundSum{&asFound, c.LaidOffset};
        TWordSum laidSum{&laid, c.LaidOffset};
        ASSERT_FALSE(SumWords(file, {&foundSum, &laidSum}));

        uint64_t laidTotal = planted.WordsTotal;
        TStampFieldBytes foundField{};
        for (size_t index = 0; index < laidBytes.size(); ++index) {
            const int64_t at = c.LaidOffset + static_cast<int64_t>(index);
            const bool wasPlanted =
                std::binary_search(planted.Offsets.begin(), planted.Offsets.end(), at);
            foundField[index] = wasPlanted ? PlantedByte(at) : 0;
            laidTotal += WordShare(at, laidBytes[index]) - WordShare(at, foundField[index]);
        }
        EXPECT_EQ(foundSum.Total, planted.WordsTotal);
        EXPECT_EQ(foundSum.Field, foundField);
        EXPECT_EQ(laidSum.Total, laidTotal);
        EXPECT_EQ(laidSum.Field, laidBytes);
    }
}

// Another program shortens the file after it was opened: whichever thread's part lies past the
// new end, the read fails.
TEST_F(SharedReadTest, FileCutShortAfterTheOpenFailsTheRead) {
    constexpr int64_t Size = SharedReadSize + 3;
    const int64_t cuts[] = {0, (int64_t{1} << 20) + 1, Size / 2, Size - 1};
    for (const int64_t cut : cuts) {
        SCOPED_TRACE(testing::Message() << "cut to " << cut << " bytes");
        MakePlantedFile(Client, Size);
        TRawFile file;
        ASSERT_FALSE(file.Open(Client, TRawFile::fmRead));
        std::filesystem::resize_file(Client, static_cast<uintmax_t>(cut));
        const TFileView asFound(file);
        TWordSum sum{&asFound, 0};
        EXPECT_TRUE(SumWords(file, {&sum}));
    }
}

} // namespace
