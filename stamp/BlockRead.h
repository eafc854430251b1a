#pragma once
// Reading a file through, block by block, for the one pass that adds up its words.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <system_error>

class TRawFile;

// Gets each block in order: its offset (even), bytes and count.
using TBlockTaker = std::function<void(int64_t offset, const unsigned char* bytes, size_t count)>;

// A file's bytes in runs of a few blocks, handed out in order to whichever reader asks next, so
// that readers on several threads share the file between them however late each starts.
class TFileRuns {
public:
    explicit TFileRuns(int64_t end) : FEnd(end) {}
    // The next run not yet taken, from begin (even) up to end; false once none is left or a
    // read failed.
    bool Take(int64_t& begin, int64_t& end);
    // Ends the handing out: after a failed read no reader starts another run.
    void Stop();

private:
    std::atomic<int64_t> FNext{0};
    const int64_t FEnd;
};

// Reads each run that it takes, block by block, and hands each block to `take`, in order within
// the run. A file cut short while it is read (another program shortened it) fails as a failed
// read does: this reader takes no block after the failure, and no reader starts another run.
std::error_code ReadBlocks(TRawFile& file, TFileRuns& runs, const TBlockTaker& take);
