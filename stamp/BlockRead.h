#pragma once
// Reading a file through, block by block, for the one pass that adds up its words.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <system_error>

class TRawFile;

// Gets each block in order: its offset (even), bytes and count.
using TBlockTaker = std::function<void(int64_t offset, const unsigned char* bytes, size_t count)>;

// Reads the file from start to end and hands each block to `take`, in order. A file cut short
// while it is read (another program shortened it) fails as a failed read does, and no block is
// taken after the failure.
std::error_code ReadBlocks(TRawFile& file, const TBlockTaker& take);
