#pragma once
// Client files that are small PE images, made by the tests: a client-sized file of a non-zero
// pattern holding a stamp, with an MZ header, the PE signature, a file header, an optional header
// (PE32 or PE32+) and a section table, each field where the format puts it. The tests' own
// writer and checksum, apart from the core's reader, so that a fault in the core's shows.

#include "StampFile.h"
#include "TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <optional>

enum TPeFormat { pfPe32, pfPe32Plus };
enum TChecksumFixture { cfZero, cfValid, cfStale };

struct TPeFixture {
    TPeFormat Format = pfPe32;
    uint32_t HeaderOffset = 0x80;    // e_lfanew
    uint16_t OptionalHeaderSize = 0; // 0: the format's usual size, with 16 data directories
    uint32_t DirectoryCount = 16;
    uint32_t CertificateOffset = 0; // the security directory entry
    uint32_t CertificateSize = 0;
    uint32_t SizeOfHeaders = 0x400;
    TChecksumFixture Checksum = cfZero;
    TVersionStamp Stamp{12345, -24690};
    int64_t Size = 4 * 1024 * 1024;
    bool MzHeader = true;  // false: the file's own pattern where the MZ header would be
    bool Signature = true; // "PE\0\0"; false: "PX\0\0"
    // A word between the headers and the first section chosen so that the words, folded, come
    // to 0xFFFF: a sum that only a fold with end-around carry gets right.
    bool SumOfAllOnes = false;
};

TPeFixture PeFixtureOf(TPeFormat format, TChecksumFixture checksum);
// The fixture with one change, for a table of cases.
TPeFixture With(TPeFixture fixture, void (*change)(TPeFixture&));

// A fixture with a certificate table at the end of the file, as signing tools append it.
TPeFixture SignedPeFixture(TPeFormat format = pfPe32, TChecksumFixture checksum = cfValid);

void MakePeFile(const std::filesystem::path& path, const TPeFixture& fixture);

// Where the fixture's CheckSum field lies.
int64_t CheckSumOffsetOf(const TPeFixture& fixture);

// The bytes of a fixture as a write of the stamp leaves them and, with `updateChecksum`, the
// checksum that matches the stamped bytes at the CheckSum field (TestMatchingChecksum, else
// TestPeChecksum of them as they are), given in `checksum` either way; every other byte as it was.
TBytes BytesAfterWrite(const TBytes& before, const TPeFixture& fixture, const TVersionStamp& stamp,
                       bool updateChecksum, uint32_t& checksum);

// The PE checksum of a file's bytes as Windows' own routine works it out, word by word: each
// 16-bit little-endian word (an odd last byte as one) added, the carry folded back in at once;
// the stored CheckSum's low and then high half taken off the 16-bit sum, borrowing one more below
// zero; then the length added.
uint32_t TestPeChecksum(const TBytes& bytes, int64_t checkSumOffset);

// A CheckSum value that, written into the field, TestPeChecksum then gives for the bytes; none
// where there is no such value.
std::optional<uint32_t> TestMatchingChecksum(TBytes bytes, int64_t checkSumOffset);
