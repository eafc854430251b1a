// The PE header reader on header bytes of any kind: the MZ header, e_lfanew, and the bytes from
// there on as a read may return them, fewer than the file's size says where the file was cut
// short meanwhile. Never a read past them; a layout found lies inside the file.
//
// Input: four bytes of how much larger the file is than the bytes read (little-endian), then the
// MZ header's 64 bytes, then the bytes read from e_lfanew on.

#include "FuzzCheck.h"
#include "PeImage.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t SizeSlack = 4;
constexpr size_t DosHeaderSize = 64;

uint32_t LittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SizeSlack) {
        return 0;
    }
    const uint32_t slack = LittleEndian32(data);
    data += SizeSlack;
    size -= SizeSlack;
    TPeHeaderBytes headers;
    const size_t dos = size < DosHeaderSize ? size : DosHeaderSize;
    headers.Dos.assign(data, data + dos);
    if (dos == DosHeaderSize) {
        headers.NtStart = LittleEndian32(data + 0x3C);
        headers.Nt.assign(data + dos, data + size);
    }
    headers.FileSize = headers.NtStart + static_cast<int64_t>(headers.Nt.size()) + slack;
    // A vector of exactly the bytes read, so that the sanitizer sees any byte past them.
    headers.Nt.shrink_to_fit();
    const std::optional<TPeLayout> layout = PeLayoutOf(headers);
    if (!layout) {
        return 0;
    }
    Require(layout->CheckSumOffset + 4 <= headers.FileSize, "the CheckSum lies inside the file");
    Require(layout->CheckSumOffset >= headers.NtStart, "the CheckSum lies after e_lfanew");
    Require(layout->CertificateSize >= 0 && layout->CertificateOffset >= 0,
            "the certificate table has no negative offset or size");
    const TPeFacts facts = PeFactsOf(*layout, pcNone);
    Require(facts.Signed == (layout->CertificateSize != 0), "signed means a certificate table");
    return 0;
}
