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

// A run is a few blocks: long enough that readers seldom meet at the hand-out, short enough
// that one reader's last run keeps no other waiting long.
constexpr int64_t RunSize = 16 * ReadBlockSize;

} // namespace

bool TFileRuns::Take(int64_t& begin, int64_t& end) {
    begin = FNext.fetch_add(RunSize);
    end = std::min(begin + RunSize, FEnd);
    return begin < FEnd;
}

void TFileRuns::Stop() {
    FNext.store(FEnd);
}

std::error_code ReadBlocks(TRawFile& file, TFileRuns& runs, const TBlockTaker& take) {
    const std::unique_ptr<TBlock> block(new TBlock);
    int64_t begin = 0;
    int64_t end = 0;
    while (runs.Take(begin, end)) {
        for (int64_t offset = begin; offset < end; offset += ReadBlockSize) {
            const auto count = static_cast<size_t>(std::min(ReadBlockSize, end - offset));
            std::error_code error;
            if (file.ReadAt(offset, block->Bytes, count, error) != count) {
                runs.Stop();
                return error ? error : std::make_error_code(std::errc::io_error);
            }
            take(offset, block->Bytes, count);
        }
    }
    return {};
}
