#include "PeImage.h"

#include "BlockRead.h"
#include "RawFile.h"
#include "SideBySide.h"
#include "WordsTotal.h"

#include <algorithm>
#include <array>

namespace {

// The MZ header: its first two bytes, and at 0x3C the offset of the PE signature (e_lfanew).
constexpr size_t DosHeaderSize = 64;
constexpr size_t NewHeaderPointer = 0x3C;
// After the signature "PE\0\0", the file header, then the optional header.
constexpr size_t SignatureSize = 4;
constexpr size_t SectionCountField = SignatureSize + 2;
constexpr size_t OptionalHeaderSizeField = SignatureSize + 16;
constexpr size_t OptionalHeaderStart = SignatureSize + 20;
// Within the optional header, the same in PE32 and PE32+.
constexpr size_t SizeOfHeadersField = 60;
constexpr size_t CheckSumField = 64;
constexpr size_t SectionHeaderSize = 40;
constexpr uint32_t SecurityDirectory = 4;
constexpr size_t DirectoryEntrySize = 8;

// What tells PE32 from PE32+: where the number of data directories and the directories lie.
struct TOptionalHeaderKind {
    uint16_t Magic;
    size_t DirectoryCountField;
    size_t DirectoriesStart; // also the size of the header's fixed part
};
constexpr TOptionalHeaderKind OptionalHeaderKinds[] = {{0x10B, 92, 96}, {0x20B, 108, 112}};

// The bytes read from the signature on: enough for the fixed part of either optional header and
// its security directory entry.
constexpr size_t NtHeadersReadSize =
    OptionalHeaderStart + 112 + (SecurityDirectory + 1) * DirectoryEntrySize;

uint16_t Word(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
uint32_t DoubleWord(const unsigned char* bytes) {
    return uint32_t{Word(bytes)} | uint32_t{Word(bytes + 2)} << 16;
}

const TOptionalHeaderKind* OptionalHeaderKindOf(uint16_t magic) {
    for (const TOptionalHeaderKind& kind : OptionalHeaderKinds) {
        if (kind.Magic == magic) {
            return &kind;
        }
    }
    return nullptr;
}

static_assert(CheckFieldOffset >= int64_t{DosHeaderSize} &&
                  VersionFieldOffset >= int64_t{DosHeaderSize},
              "the stamp lies past the MZ header");

// Up to count bytes at offset, as many as the file holds; a failed read counts as none.
std::vector<unsigned char> BytesAt(TRawFile& file, int64_t offset, size_t count) {
    std::vector<unsigned char> bytes(count);
    std::error_code error;
    bytes.resize(file.ReadAt(offset, bytes.data(), bytes.size(), error));
    return error ? std::vector<unsigned char>() : bytes;
}

// The certificate table as the security directory entry gives it (a file offset and a size),
// where the optional header holds that entry and the bytes read reach it.
void ReadCertificateEntry(const unsigned char* optional, size_t optionalSize, size_t optionalRead,
                          const TOptionalHeaderKind& kind, TPeLayout& layout) {
    const size_t entry = kind.DirectoriesStart + SecurityDirectory * DirectoryEntrySize;
    if (DoubleWord(optional + kind.DirectoryCountField) <= SecurityDirectory ||
        std::min(optionalSize, optionalRead) < entry + DirectoryEntrySize) {
        return;
    }
    layout.CertificateOffset = DoubleWord(optional + entry);
    layout.CertificateSize = DoubleWord(optional + entry + 4);
}

bool FieldOverlaps(int64_t field, int64_t start, int64_t end) {
    return field < end && start < field + StampFieldSize;
}

} // namespace

TFileView::TFileView(TRawFile& file, std::vector<TLaidBytes> laid)
    : FFile(file), FLaid(std::move(laid)) {}

int64_t TFileView::Size() const {
    return FFile.Size();
}

bool TFileView::LaysWithin(int64_t offset, size_t count) const {
    const int64_t end = offset + static_cast<int64_t>(count);
    return std::any_of(FLaid.begin(), FLaid.end(), [&](const TLaidBytes& laid) {
        return laid.Offset < end && offset < laid.Offset + static_cast<int64_t>(laid.Bytes.size());
    });
}

void TFileView::LayOver(int64_t offset, unsigned char* buffer, size_t count) const {
    const int64_t end = offset + static_cast<int64_t>(count);
    for (const TLaidBytes& laid : FLaid) {
        for (size_t index = 0; index < laid.Bytes.size(); ++index) {
            const int64_t at = laid.Offset + static_cast<int64_t>(index);
            if (at >= offset && at < end) {
                buffer[at - offset] = laid.Bytes[index];
            }
        }
    }
}

std::vector<TLaidBytes> LaidStamp(const TVersionStamp& stamp) {
    return {{VersionFieldOffset, StampFieldBytes(stamp.Version)},
            {CheckFieldOffset, StampFieldBytes(stamp.Check)}};
}

TPeHeaderBytes ReadPeHeaderBytes(TRawFile& file) {
    TPeHeaderBytes bytes;
    bytes.FileSize = file.Size();
    bytes.Dos = BytesAt(file, 0, DosHeaderSize);
    if (bytes.Dos.size() != DosHeaderSize || bytes.Dos[0] != 'M' || bytes.Dos[1] != 'Z') {
        return bytes;
    }
    bytes.NtStart = DoubleWord(&bytes.Dos[NewHeaderPointer]);
    if (bytes.NtStart >= bytes.FileSize) {
        return bytes;
    }
    const auto asked =
        static_cast<size_t>(std::min<int64_t>(NtHeadersReadSize, bytes.FileSize - bytes.NtStart));
    bytes.Nt = BytesAt(file, bytes.NtStart, asked);
    // A read that stops short met the file's end: another program cut the file since it was
    // opened, and the headers are judged by the file as the read found it.
    if (bytes.Nt.size() < asked) {
        bytes.FileSize = bytes.NtStart + static_cast<int64_t>(bytes.Nt.size());
    }
    return bytes;
}

TPeHeaderBytes HeaderBytesIn(TPeHeaderBytes bytes, const TFileView& view) {
    view.LayOver(0, bytes.Dos.data(), bytes.Dos.size());
    view.LayOver(bytes.NtStart, bytes.Nt.data(), bytes.Nt.size());
    return bytes;
}

std::optional<TPeLayout> PeLayoutOf(const TPeHeaderBytes& headers) {
    const int64_t start = headers.NtStart;
    const std::vector<unsigned char>& bytes = headers.Nt;
    if (bytes.size() < OptionalHeaderStart + 2 || DoubleWord(bytes.data()) != 0x00004550) {
        return std::nullopt;
    }
    const TOptionalHeaderKind* kind = OptionalHeaderKindOf(Word(&bytes[OptionalHeaderStart]));
    const size_t optionalSize = Word(&bytes[OptionalHeaderSizeField]);
    const size_t optionalRead = bytes.size() - OptionalHeaderStart;
    const int64_t optionalEnd =
        start + static_cast<int64_t>(OptionalHeaderStart) + static_cast<int64_t>(optionalSize);
    // The optional header must hold its fixed part, lie inside the file, and its fixed part must
    // be among the bytes read; every byte read from it below lies there.
    if (kind == nullptr || optionalSize < kind->DirectoriesStart ||
        optionalRead < kind->DirectoriesStart || optionalEnd > headers.FileSize) {
        return std::nullopt;
    }
    const unsigned char* optional = &bytes[OptionalHeaderStart];
    TPeLayout layout;
    layout.CheckSumOffset = start + static_cast<int64_t>(OptionalHeaderStart + CheckSumField);
    layout.StoredCheckSum = DoubleWord(optional + CheckSumField);
    const int64_t sectionTableEnd =
        optionalEnd + int64_t{Word(&bytes[SectionCountField])} * int64_t{SectionHeaderSize};
    layout.HeadersEnd =
        std::max<int64_t>(DoubleWord(optional + SizeOfHeadersField), sectionTableEnd);
    ReadCertificateEntry(optional, optionalSize, optionalRead, *kind, layout);
    return layout;
}

bool StampOverlaps(int64_t start, int64_t end) {
    return FieldOverlaps(VersionFieldOffset, start, end) ||
           FieldOverlaps(CheckFieldOffset, start, end);
}

namespace {

// What the field's bytes add to the file's words: a byte at an even offset is a word's low byte.
uint64_t FieldWords(int64_t offset, const TStampFieldBytes& bytes) {
    uint64_t total = 0;
    for (size_t index = 0; index < bytes.size(); ++index) {
        const bool high = (offset + static_cast<int64_t>(index)) % 2 != 0;
        total += uint64_t{bytes[index]} << (high ? 8 : 0);
    }
    return total;
}

// Copies the field's bytes that lie within the block.
void TakeFieldBytes(int64_t offset, const unsigned char* bytes, size_t count, TWordSum& sum) {
    for (size_t index = 0; index < sum.Field.size(); ++index) {
        const int64_t at = sum.FieldOffset + static_cast<int64_t>(index);
        if (at >= offset && at < offset + static_cast<int64_t>(count)) {
            sum.Field[index] = bytes[at - offset];
        }
    }
}

// Adding with end-around carry keeps the sum's remainder by 0xFFFF and never reaches 0 once a
// word was not 0: it gives 0 for a total of 0 and otherwise the remainder, written 1 to 0xFFFF.
uint32_t Folded(uint64_t total) {
    return static_cast<uint32_t>(total == 0 ? 0 : (total - 1) % 0xFFFF + 1);
}

// A half of the stored field taken off the 16-bit sum as the routine does it: below zero the
// difference wraps into 16 bits and one more is borrowed.
uint32_t LessHalf(uint32_t sum, uint32_t half) {
    return sum >= half ? sum - half : ((sum - half) & 0xFFFF) - 1;
}

// Adds the block's words to each view's total, and takes the field's bytes that lie in it.
void AddBlock(int64_t offset, const unsigned char* block, size_t count,
              const std::vector<TWordSum*>& sums, std::vector<uint64_t>& totals,
              std::vector<unsigned char>& laid) {
    const uint64_t asFound = WordsTotal(block, count);
    for (size_t index = 0; index < sums.size(); ++index) {
        const TWordSum& sum = *sums[index];
        // Only the few blocks that a view lays bytes into are added up on their own.
        const unsigned char* bytes = block;
        uint64_t total = asFound;
        if (sum.View->LaysWithin(offset, count)) {
            laid.assign(block, block + count);
            sum.View->LayOver(offset, laid.data(), count);
            bytes = laid.data();
            total = WordsTotal(bytes, count);
        }
        totals[index] += total;
        TakeFieldBytes(offset, bytes, count, *sums[index]);
    }
}

// The words that one reader added up, a total for each view, and how its read ended.
struct TPartSum {
    std::vector<uint64_t> Totals;
    std::error_code Error;
};

// Each reader takes only the field's bytes that lie within its own blocks, so that readers at
// work at once never write the same byte.
TPartSum SumPart(TRawFile& file, TFileRuns& runs, const std::vector<TWordSum*>& sums) {
    TPartSum part{std::vector<uint64_t>(sums.size(), 0), {}};
    std::vector<unsigned char> laid;
    part.Error =
        ReadBlocks(file, runs, [&](int64_t offset, const unsigned char* block, size_t count) {
            AddBlock(offset, block, count, sums, part.Totals, laid);
        });
    return part;
}

void AddTotals(const TPartSum& part, const std::vector<TWordSum*>& sums) {
    for (size_t index = 0; index < part.Totals.size(); ++index) {
        sums[index]->Total += part.Totals[index];
    }
}

} // namespace

std::error_code SumWords(TRawFile& file, const std::vector<TWordSum*>& sums) {
    TFileRuns runs(file.Size());
    TPartSum here;
    TPartSum beside;
    const auto sumHere = [&] { here = SumPart(file, runs, sums); };
    if (file.Size() < SharedReadSize) {
        sumHere();
    } else {
        RunSideBySide(sumHere, [&] { beside = SumPart(file, runs, sums); });
    }
    AddTotals(here, sums);
    AddTotals(beside, sums);
    return here.Error ? here.Error : beside.Error;
}

uint32_t PeChecksumOf(const TWordSum& sum, int64_t fileSize) {
    const uint32_t stored = DoubleWord(sum.Field.data());
    const uint32_t folded = LessHalf(LessHalf(Folded(sum.Total), stored & 0xFFFF), stored >> 16);
    // The length as 32 bits, as the field holds it.
    return folded + static_cast<uint32_t>(fileSize);
}

std::optional<uint32_t> SelfMatchingChecksum(const TWordSum& sum, int64_t fileSize) {
    const uint64_t others = sum.Total - FieldWords(sum.FieldOffset, sum.Field);
    const auto matches = [&](uint32_t value) {
        TWordSum with = sum;
        with.Field = StampFieldBytes(static_cast<int32_t>(value));
        with.Total = others + FieldWords(sum.FieldOffset, with.Field);
        return PeChecksumOf(with, fileSize) == value;
    };
    const uint32_t asItIs = PeChecksumOf(sum, fileSize);
    if (matches(asItIs)) {
        return asItIs;
    }
    // The routine gives a 16-bit sum plus the length: only these values can match.
    for (uint32_t low = 0; low <= 0xFFFF; ++low) {
        const uint32_t value = low + static_cast<uint32_t>(fileSize);
        if (matches(value)) {
            return value;
        }
    }
    return std::nullopt;
}

TPeFacts PeFactsOf(const TPeLayout& layout, TPeChecksumState checksum) {
    TPeFacts facts;
    facts.Signed = layout.CertificateSize != 0;
    facts.Checksum = checksum;
    facts.StampInHeaders = StampOverlaps(0, layout.HeadersEnd);
    facts.StampInCertificateTable =
        facts.Signed &&
        StampOverlaps(layout.CertificateOffset, layout.CertificateOffset + layout.CertificateSize);
    return facts;
}

TPeChecksumState ChecksumStateOf(const TPeLayout& layout, const TWordSum& sum, int64_t fileSize,
                                 std::error_code readError) {
    if (layout.StoredCheckSum == 0) {
        return pcNone;
    }
    if (readError) {
        return pcUnreadable;
    }
    return PeChecksumOf(sum, fileSize) == layout.StoredCheckSum ? pcValid : pcStale;
}
