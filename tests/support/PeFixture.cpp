#include "PeFixture.h"

#include "TestFiles.h"

#include <algorithm>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Where a fixture puts the word that brings its sum to 0xFFFF.
constexpr int64_t TunedWordOffset = 0x300;

struct TFormatLayout {
    uint16_t Magic;
    uint16_t Machine;
    size_t DirectoryCountField; // within the optional header
    size_t DirectoriesStart;
};

// PE32+ widens some optional header fields to 64 bits, so its directory count and directories lie
// 16 bytes further on.
TFormatLayout LayoutOf(TPeFormat format) {
    return format == pfPe32 ? TFormatLayout{0x10B, 0x14C, 92, 96}
                            : TFormatLayout{0x20B, 0x8664, 108, 112};
}

void Put16(TBytes& bytes, size_t at, uint32_t value) {
    bytes.at(at) = static_cast<unsigned char>(value);
    bytes.at(at + 1) = static_cast<unsigned char>(value >> 8);
}

void Put32(TBytes& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

TBytes DosHeader(const TPeFixture& fixture) {
    TBytes bytes(64);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, 0x3C, fixture.HeaderOffset);
    return bytes;
}

// With 16 directories PE32 gives 96 + 16 * 8 = 224 and PE32+ gives 240. A size set in the fixture
// is taken as it is, even if the directories don't fit in it.
uint16_t OptionalHeaderSizeOf(const TPeFixture& fixture) {
    if (fixture.OptionalHeaderSize != 0) {
        return fixture.OptionalHeaderSize;
    }
    return static_cast<uint16_t>(LayoutOf(fixture.Format).DirectoriesStart +
                                 fixture.DirectoryCount * 8);
}

// The signature, the file header, the optional header and one section header; the security
// directory entry is written last, where the format puts it, even where a short optional header
// leaves it to the section table, so that a reader that looks there shows.
TBytes NtHeaders(const TPeFixture& fixture) {
    const TFormatLayout layout = LayoutOf(fixture.Format);
    const uint16_t optionalSize = OptionalHeaderSizeOf(fixture);
    const size_t optional = 24;
    TBytes bytes(
        std::max<size_t>(optional + optionalSize + 40, optional + layout.DirectoriesStart + 40));
    bytes[0] = 'P';
    bytes[1] = fixture.Signature ? 'E' : 'X';
    Put16(bytes, 4, layout.Machine);
    Put16(bytes, 6, 1); // sections
    Put16(bytes, 20, optionalSize);
    Put16(bytes, 22, 0x0102); // executable, 32-bit words
    Put16(bytes, optional, layout.Magic);
    Put32(bytes, optional + 60, fixture.SizeOfHeaders);
    Put32(bytes, optional + layout.DirectoryCountField, fixture.DirectoryCount);
    const size_t section = optional + optionalSize;
    const std::string name = ".text";
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(section));
    const size_t security = optional + layout.DirectoriesStart + 4 * 8;
    Put32(bytes, security, fixture.CertificateOffset);
    Put32(bytes, security + 4, fixture.CertificateSize);
    return bytes;
}

// Writes the bytes at offset as far as the file reaches, never lengthening it.
void WriteInside(const fs::path& path, int64_t size, int64_t offset, TBytes bytes) {
    if (offset >= size) {
        return;
    }
    bytes.resize(
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()), size - offset)));
    WriteBytesAt(path, offset, bytes);
}

} // namespace

TPeFixture PeFixtureOf(TPeFormat format, TChecksumFixture checksum) {
    TPeFixture fixture;
    fixture.Format = format;
    fixture.Checksum = checksum;
    return fixture;
}

TPeFixture With(TPeFixture fixture, void (*change)(TPeFixture&)) {
    change(fixture);
    return fixture;
}

// The default size of 0x400000 puts the 0x800-byte table at 0x3FF800. The security entry holds a
// file offset, not a memory address as other directories do.
TPeFixture SignedPeFixture(TPeFormat format, TChecksumFixture checksum) {
    TPeFixture fixture = PeFixtureOf(format, checksum);
    fixture.CertificateSize = 0x800;
    fixture.CertificateOffset = static_cast<uint32_t>(fixture.Size - fixture.CertificateSize);
    return fixture;
}

// The signature takes 4 bytes and the file header 20; CheckSum lies 64 bytes into the optional
// header in both formats. A header at 0x80 gives 216.
int64_t CheckSumOffsetOf(const TPeFixture& fixture) {
    return int64_t{fixture.HeaderOffset} + 24 + 64;
}

void MakePeFile(const fs::path& path, const TPeFixture& fixture) {
    MakePatternFile(path, fixture.Size);
    if (fixture.MzHeader) {
        WriteInside(path, fixture.Size, 0, DosHeader(fixture));
    }
    WriteInside(path, fixture.Size, fixture.HeaderOffset, NtHeaders(fixture));
    WriteInside(path, fixture.Size, VersionFieldOffset, LittleEndianBytes(fixture.Stamp.Version));
    WriteInside(path, fixture.Size, CheckFieldOffset, LittleEndianBytes(fixture.Stamp.Check));
    const int64_t field = CheckSumOffsetOf(fixture);
    if (fixture.SumOfAllOnes) {
        WriteInside(path, fixture.Size, TunedWordOffset, {0, 0});
        const uint32_t others =
            TestPeChecksum(ReadAllBytes(path), field) - static_cast<uint32_t>(fixture.Size);
        WriteInside(path, fixture.Size, TunedWordOffset,
                    {static_cast<unsigned char>(0xFFFF - others),
                     static_cast<unsigned char>((0xFFFF - others) >> 8)});
    }
    if (fixture.Checksum == cfZero) {
        return;
    }
    const TBytes bytes = ReadAllBytes(path);
    const uint32_t valid = TestMatchingChecksum(bytes, field).value_or(0);
    const uint32_t stored = fixture.Checksum == cfValid ? valid : valid + 0x100;
    WriteInside(path, fixture.Size, field, LittleEndianBytes(static_cast<int32_t>(stored)));
}

uint32_t TestPeChecksum(const TBytes& bytes, int64_t checkSumOffset) {
    uint32_t sum = 0;
    for (size_t at = 0; at < bytes.size(); at += 2) {
        const uint32_t high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
        sum += bytes[at] | high << 8;
        if (sum > 0xFFFF) {
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
    }
    const auto field = static_cast<size_t>(checkSumOffset);
    const uint32_t halves[] = {bytes[field] | uint32_t{bytes[field + 1]} << 8,
                               bytes[field + 2] | uint32_t{bytes[field + 3]} << 8};
    for (const uint32_t half : halves) {
        sum = sum >= half ? sum - half : ((sum - half) & 0xFFFF) - 1;
    }
    return sum + static_cast<uint32_t>(bytes.size());
}

std::optional<uint32_t> TestMatchingChecksum(TBytes bytes, int64_t checkSumOffset) {
    // Every value the routine can give is a 16-bit sum plus the length: each is tried in turn,
    // the words around the field added up once.
    const auto field = static_cast<size_t>(checkSumOffset);
    std::fill_n(bytes.begin() + checkSumOffset, 4, 0);
    const uint32_t others =
        TestPeChecksum(bytes, checkSumOffset) - static_cast<uint32_t>(bytes.size());
    for (uint32_t low = 0; low <= 0xFFFF; ++low) {
        const uint32_t value = low + static_cast<uint32_t>(bytes.size());
        uint32_t sum = others;
        for (size_t index = 0; index < 4; ++index) {
            const uint32_t byte = (value >> (8 * index)) & 0xFF;
            sum += (field + index) % 2 == 0 ? byte : byte << 8;
            while (sum > 0xFFFF) {
                sum = (sum & 0xFFFF) + (sum >> 16);
            }
        }
        for (const uint32_t half : {value & 0xFFFF, value >> 16}) {
            sum = sum >= half ? sum - half : ((sum - half) & 0xFFFF) - 1;
        }
        if (sum + static_cast<uint32_t>(bytes.size()) == value) {
            return value;
        }
    }
    return std::nullopt;
}

TBytes BytesAfterWrite(const TBytes& before, const TPeFixture& fixture, const TVersionStamp& stamp,
                       bool updateChecksum, uint32_t& checksum) {
    TBytes expected = WithStampBytes(before, stamp);
    const int64_t field = CheckSumOffsetOf(fixture);
    checksum = TestMatchingChecksum(expected, field).value_or(TestPeChecksum(expected, field));
    if (updateChecksum) {
        expected =
            WithFieldBytes(expected, field, LittleEndianBytes(static_cast<int32_t>(checksum)));
    }
    return expected;
}
