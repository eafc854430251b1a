#pragma once
// The parts of a PE image that the stamp concerns, and the sum behind its CheckSum: the core's
// own, beneath ImageStamp.

#include "PeFacts.h"
#include "StampFields.h"
#include "VersionStamp.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

class TRawFile;

// Where the parts of a PE image lie, as far as the stamp is concerned.
struct TPeLayout {
    int64_t CheckSumOffset = 0;
    uint32_t StoredCheckSum = 0;
    int64_t HeadersEnd = 0;
    int64_t CertificateOffset = 0;
    int64_t CertificateSize = 0;
};

// Bytes that the new stamp puts at an offset, laid over the file's own.
struct TLaidBytes {
    int64_t Offset = 0;
    TStampFieldBytes Bytes{};
};

// The file as it is, or as it will be once the laid bytes are written.
class TFileView {
public:
    explicit TFileView(TRawFile& file, std::vector<TLaidBytes> laid = {});
    int64_t Size() const;
    // Whether any laid byte lies among the count bytes at offset.
    bool LaysWithin(int64_t offset, size_t count) const;
    // Puts the laid bytes into a buffer that holds the file's own bytes from offset.
    void LayOver(int64_t offset, unsigned char* buffer, size_t count) const;
    TRawFile& File() const { return FFile; }

private:
    TRawFile& FFile;
    std::vector<TLaidBytes> FLaid;
};

// The bytes that a stamp puts into the file, field by field.
std::vector<TLaidBytes> LaidStamp(const TVersionStamp& stamp);

// The header bytes that tell the layout: the MZ header, and from e_lfanew on as far as the file
// holds them, enough for the fixed part of either optional header and its security entry.
struct TPeHeaderBytes {
    std::vector<unsigned char> Dos; // empty where the file is shorter
    int64_t NtStart = 0;
    std::vector<unsigned char> Nt; // empty without an MZ header, or past the file's end
    // The file's size when it was opened, or where a read of the headers met its end.
    int64_t FileSize = 0;
};

// Only those few bytes are read, each part at its offset.
TPeHeaderBytes ReadPeHeaderBytes(TRawFile& file);
// The same bytes as a view holds them. The stamp never lies in the MZ header, so e_lfanew, and
// with it where the rest lies, is the same in every view.
TPeHeaderBytes HeaderBytesIn(TPeHeaderBytes bytes, const TFileView& view);

// Nothing for a file that is not a PE image, or whose headers point outside the file or past the
// bytes read (which may be fewer than FileSize says, as any bytes handed in).
std::optional<TPeLayout> PeLayoutOf(const TPeHeaderBytes& bytes);

// Whether a stamp field overlaps the bytes from start up to end.
bool StampOverlaps(int64_t start, int64_t end);

// One view's words added up over the whole file, and the CheckSum field's bytes as it holds them.
struct TWordSum {
    const TFileView* View = nullptr;
    int64_t FieldOffset = 0; // the CheckSum field's four bytes
    uint64_t Total = 0;      // every 16-bit little-endian word, an odd last byte as one of its own
    TStampFieldBytes Field{};
};

// From this size on, SumWords shares the read with a second thread. A new thread may wait for a
// processor of its own for as long as reading some tens of MiB takes, meanwhile sharing the
// caller's, so smaller files are read on the caller's thread alone (see bench/RESULTS.md).
constexpr int64_t SharedReadSize = int64_t{128} << 20;

// Reads the file once through and adds up the words of each view, a large file on two threads
// at once; this is the one place where more of the file is read than the stamp and the headers.
std::error_code SumWords(TRawFile& file, const std::vector<TWordSum*>& sums);

// The checksum of the file as the view holds it, worked out as Windows' own routine does: the
// words added with end-around carry into 16 bits, the CheckSum field's low and then high half
// taken off that sum (16-bit, borrowing one below zero), plus the file's length. Where the field
// lies at an odd offset, its halves are not the words its bytes were added in.
uint32_t PeChecksumOf(const TWordSum& sum, int64_t fileSize);

// A CheckSum that, written into the field, is the checksum of the file that then results; the
// routine's own result for the file as it is where that is one. None where no value is (which
// can be so only for a field at an odd offset).
std::optional<uint32_t> SelfMatchingChecksum(const TWordSum& sum, int64_t fileSize);

// The facts of an image whose checksum state is known.
TPeFacts PeFactsOf(const TPeLayout& layout, TPeChecksumState checksum);
// The checksum state of an image from its word sum, or pcUnreadable after a failed read.
TPeChecksumState ChecksumStateOf(const TPeLayout& layout, const TWordSum& sum, int64_t fileSize,
                                 std::error_code readError);
