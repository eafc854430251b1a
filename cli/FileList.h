#pragma once
// The names of a --files0-from list, taken one at a time as they arrive: a list of any length
// costs the memory of one block and of its longest name, never of its count.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

// The longest name kept: the longest path the system opens (on Windows 32,767 UTF-16 units, each
// up to three bytes of UTF-8). A longer name can name no file, so it is skipped, not held.
extern const size_t LongestListedName;

class TFileList {
public:
    enum TNext {
        lnName,    // `name` holds the next name (maybe empty, as between two NULs)
        lnTooLong, // a name longer than LongestListedName was skipped
        lnEnd,     // the list is read through
        lnFailed,  // it could not be opened or read on: Error() tells why
    };

    // "-" names standard input, which is read as bytes and left open; anything else is opened.
    explicit TFileList(std::string_view list);
    ~TFileList();
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    TNext Next(std::string& name);
    // Whether Next can give the next name, or tell the end, without reading on: a read may wait
    // as long as the list's writer takes to give more.
    bool NameAtHand() const;
    std::error_code Error() const { return FError; }
    // The place in the list of the name that Next gave last, from 1.
    size_t Place() const { return FPlace; }

private:
    // Refills the block; false at the end of the list or after a failed read.
    bool Refill();
    // Takes bytes up to the next NUL (or the end) into `name`, as far as there is room.
    bool TakeUpToSeparator(std::string& name, bool& tooLong);

    int FDescriptor = -1;
    bool FOwned = false;
    std::error_code FError;
    size_t FPlace = 0;
    size_t FStart = 0;
    size_t FEnd = 0;
    bool FExhausted = false;
    char FBlock[64 * 1024];
};
