#include "WordsTotal.h"

#include <algorithm>
#include <numeric>

// The vector adders need GCC's or Clang's x86 intrinsics; AVX2 and AVX-512 are compiled for
// those processors alone and called only where they are found at run time.
#if defined(__SSE2__) && defined(__GNUC__)
#define TALMOOR_WORD_VECTORS 1
#include <immintrin.h>
// What the processor offers is asked of it only when a sum is first wanted: the compiler's own
// way (__builtin_cpu_supports) links in a start-up routine that asks at every start of the
// program, which in a virtual machine costs more than the program's own work.
#include <cpuid.h>
#endif

namespace {

// At most this many words are added in 32 bits before the sum goes on in 64: never an overflow.
constexpr size_t StretchWords = size_t{1} << 16;

using TStretchTotal = uint64_t (*)(const unsigned char* bytes, size_t words);

uint64_t PlainStretchTotal(const unsigned char* bytes, size_t words) {
    uint32_t total = 0;
    for (size_t index = 0; index < words; ++index) {
        total += static_cast<uint32_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
    }
    return total;
}

#ifdef TALMOOR_WORD_VECTORS

// The vector adders share one way, whatever the compiler's optimisation (Debian builds with -O2,
// which vectorises no such loop): each word's top bit flipped makes it a signed word 32,768
// lower, which one multiply-add by ones sums in pairs into 32-bit lanes; the 32,768s are added
// back at the end. A lane holds at most 8,192 pairs of a stretch, within its range. Each adder
// leaves the words that fill no whole round of its own to the next narrower one.
template <size_t Lanes> uint64_t Unflipped(const int32_t (&lane)[Lanes], size_t words) {
    const int64_t shifted = std::accumulate(lane, lane + Lanes, int64_t{0});
    return static_cast<uint64_t>(shifted + int64_t{32768} * static_cast<int64_t>(words));
}

uint64_t Sse2StretchTotal(const unsigned char* bytes, size_t words) {
    const __m128i flip = _mm_set1_epi16(-32768);
    const __m128i ones = _mm_set1_epi16(1);
    __m128i lanes = _mm_setzero_si128();
    const size_t roundWords = words / 8 * 8;
    for (size_t index = 0; index < roundWords; index += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * index));
        lanes = _mm_add_epi32(lanes, _mm_madd_epi16(_mm_xor_si128(eight, flip), ones));
    }
    int32_t lane[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), lanes);
    return Unflipped(lane, roundWords) +
           PlainStretchTotal(bytes + 2 * roundWords, words - roundWords);
}

// The wider adders keep four sums side by side, so that each add waits on none of the others.
constexpr size_t SumsSideBySide = 4;

__attribute__((target("avx2"))) uint64_t Avx2StretchTotal(const unsigned char* bytes,
                                                          size_t words) {
    const __m256i flip = _mm256_set1_epi16(-32768);
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums[SumsSideBySide] = {};
    const size_t roundWords = words / (16 * SumsSideBySide) * (16 * SumsSideBySide);
    for (size_t index = 0; index < roundWords; index += 16 * SumsSideBySide) {
#pragma GCC unroll 4
        for (size_t part = 0; part < SumsSideBySide; ++part) {
            const __m256i sixteen = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(bytes + 2 * (index + 16 * part)));
            sums[part] = _mm256_add_epi32(sums[part],
                                          _mm256_madd_epi16(_mm256_xor_si256(sixteen, flip), ones));
        }
    }
    int32_t lane[8];
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(lane),
        _mm256_add_epi32(_mm256_add_epi32(sums[0], sums[1]), _mm256_add_epi32(sums[2], sums[3])));
    return Unflipped(lane, roundWords) +
           Sse2StretchTotal(bytes + 2 * roundWords, words - roundWords);
}

__attribute__((target("avx512bw"))) uint64_t Avx512StretchTotal(const unsigned char* bytes,
                                                                size_t words) {
    const __m512i flip = _mm512_set1_epi16(-32768);
    const __m512i ones = _mm512_set1_epi16(1);
    __m512i sums[SumsSideBySide] = {};
    const size_t roundWords = words / (32 * SumsSideBySide) * (32 * SumsSideBySide);
    for (size_t index = 0; index < roundWords; index += 32 * SumsSideBySide) {
#pragma GCC unroll 4
        for (size_t part = 0; part < SumsSideBySide; ++part) {
            const __m512i thirtyTwo = _mm512_loadu_si512(bytes + 2 * (index + 32 * part));
            sums[part] = _mm512_add_epi32(
                sums[part], _mm512_madd_epi16(_mm512_xor_si512(thirtyTwo, flip), ones));
        }
    }
    int32_t lane[16];
    _mm512_storeu_si512(lane, _mm512_add_epi32(_mm512_add_epi32(sums[0], sums[1]),
                                               _mm512_add_epi32(sums[2], sums[3])));
    return Unflipped(lane, roundWords) +
           Avx2StretchTotal(bytes + 2 * roundWords, words - roundWords);
}

#endif

TStretchTotal StretchTotalOf(TWordAdder adder) {
    switch (adder) {
#ifdef TALMOOR_WORD_VECTORS
    case waAvx512:
        return Avx512StretchTotal;
    case waAvx2:
        return Avx2StretchTotal;
    case waSse2:
        return Sse2StretchTotal;
#endif
    default:
        return PlainStretchTotal;
    }
}

#ifdef TALMOOR_WORD_VECTORS
// The register state the system saves and restores (XCR0): a vector's registers are usable only
// where it keeps them, whatever the processor has.
constexpr uint64_t VectorState = 0x6;  // SSE and AVX halves
constexpr uint64_t Avx512State = 0xE6; // and AVX-512's mask and upper registers

uint64_t KeptRegisterState() {
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return uint64_t{high} << 32 | low;
}

// The processor's extended features (leaf 7, EBX) where the system keeps `state`, else none.
unsigned ExtendedFeaturesKept(uint64_t state) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0 ||
        (KeptRegisterState() & state) != state ||
        !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        return 0;
    }
    return ebx;
}

bool HasAvx2() {
    return (ExtendedFeaturesKept(VectorState) & bit_AVX2) != 0;
}

bool HasAvx512Words() {
    const unsigned needed = bit_AVX512F | bit_AVX512BW;
    return (ExtendedFeaturesKept(Avx512State) & needed) == needed;
}
#endif

} // namespace

std::vector<TWordAdder> WordAdders() {
    std::vector<TWordAdder> adders{waPlain};
#ifdef TALMOOR_WORD_VECTORS
    adders.push_back(waSse2);
    // Every processor with AVX-512 BW has AVX2, whose adder finishes what AVX-512's leaves.
    if (HasAvx2()) {
        adders.push_back(waAvx2);
        if (HasAvx512Words()) {
            adders.push_back(waAvx512);
        }
    }
#endif
    return adders;
}

uint64_t WordsTotal(const unsigned char* bytes, size_t count) {
    static const TWordAdder fastest = WordAdders().back();
    return WordsTotalBy(fastest, bytes, count);
}

uint64_t WordsTotalBy(TWordAdder adder, const unsigned char* bytes, size_t count) {
    const TStretchTotal stretchTotal = StretchTotalOf(adder);
    const size_t words = count / 2;
    uint64_t total = 0;
    for (size_t start = 0; start < words; start += StretchWords) {
        total += stretchTotal(bytes + 2 * start, std::min(StretchWords, words - start));
    }
    if (count % 2 != 0) {
        total += bytes[count - 1];
    }
    return total;
}
