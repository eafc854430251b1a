#pragma once
// The plain sum of a run of 16-bit words, behind the PE CheckSum: added in vectors where the
// processor has them, each way giving the same total.

#include <cstddef>
#include <cstdint>
#include <vector>

// The ways of adding up the words: one at a time, or 8, 16 or 32 at a time in vectors (SSE2,
// AVX2, AVX-512).
enum TWordAdder { waPlain, waSse2, waAvx2, waAvx512 };

// The adders this build and this processor offer, the plain one first and the fastest last.
std::vector<TWordAdder> WordAdders();

// The plain sum of the 16-bit little-endian words of bytes that start on a word, an odd last byte
// as a word of its own, by the fastest adder offered.
uint64_t WordsTotal(const unsigned char* bytes, size_t count);

// The same by one of the adders offered, so that each can be held to the plain one.
uint64_t WordsTotalBy(TWordAdder adder, const unsigned char* bytes, size_t count);
