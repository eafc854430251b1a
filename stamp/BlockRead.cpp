#include "BlockRead.h"

#include "RawFile.h"

#include <algorithm>
#include <vector>

namespace {

// Small enough that a process touches few fresh pages for the block and it stays in the
// processor's cache from the read to its use, large enough for few reads; even, so that every
// block starts on a word. Twice as large measured no faster.
constexpr int64_t ReadBlockSize = int64_t{64} << 10;

} // namespace

std::error_code ReadBlocks(TRawFile& file, const TBlockTaker& take) {
    std::vector<unsigned char> block(static_cast<size_t>(ReadBlockSize));
    for (int64_t offset = 0; offset < file.Size(); offset += ReadBlockSize) {
        const auto count = static_cast<size_t>(std::min(ReadBlockSize, file.Size() - offset));
        std::error_code error;
        if (file.ReadAt(offset, block.data(), count, error) != count) {
            return error ? error : std::make_error_code(std::errc::io_error);
        }
        take(offset, block.data(), count);
    }
    return {};
}
