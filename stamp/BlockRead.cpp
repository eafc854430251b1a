#include "BlockRead.h"

#include "RawFile.h"

#include <algorithm>
#include <memory>

namespace {

// Small enough that a process touches few fresh pages for the block and it stays in the
// processor's cache from the read to its use, large enough for few reads; even, so that every
// block starts on a word. Twice, four and eight times as large measured no faster, half as
// large slower.
constexpr int64_t ReadBlockSize = int64_t{64} << 10;

// The block starts on a cache line: the system copies the file's bytes into it faster than into
// one that starts within a line, as a plain allocation may.
struct alignas(64) TBlock {
    unsigned char Bytes[ReadBlockSize];
};

} // namespace

std::error_code ReadBlocks(TRawFile& file, const TBlockTaker& take) {
    const std::unique_ptr<TBlock> block(new TBlock);
    for (int64_t offset = 0; offset < file.Size(); offset += ReadBlockSize) {
        const auto count = static_cast<size_t>(std::min(ReadBlockSize, file.Size() - offset));
        std::error_code error;
        if (file.ReadAt(offset, block->Bytes, count, error) != count) {
            return error ? error : std::make_error_code(std::errc::io_error);
        }
        take(offset, block->Bytes, count);
    }
    return {};
}
