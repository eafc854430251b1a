#include "FileList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#else
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef _WIN32
const size_t LongestListedName = 32767 * 3;
#else
// PATH_MAX counts the terminating NUL; the system refuses anything longer (ENAMETOOLONG).
const size_t LongestListedName = PATH_MAX - 1;
#endif

namespace {

constexpr std::string_view StandardInput = "-";

std::error_code LastError() {
    return {errno, std::generic_category()};
}

#ifdef _WIN32
int OpenForReading(std::string_view list) {
    // The argument is UTF-8; a narrow name would be read in the ANSI code page.
    const std::filesystem::path path(std::u8string(list.begin(), list.end()));
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}

int ReadSome(int descriptor, char* buffer, size_t count) {
    return _read(descriptor, buffer, static_cast<unsigned>(count));
}

void CloseDescriptor(int descriptor) {
    _close(descriptor);
}

int StandardInputAsBytes() {
    // In text mode the C library would turn CR LF into LF and stop at Ctrl+Z.
    _setmode(0, _O_BINARY);
    return 0;
}
#else
int OpenForReading(std::string_view list) {
    return open(std::string(list).c_str(), O_RDONLY | O_CLOEXEC);
}

int ReadSome(int descriptor, char* buffer, size_t count) {
    ssize_t got = 0;
    do {
        got = read(descriptor, buffer, count);
    } while (got < 0 && errno == EINTR);
    return static_cast<int>(got);
}

void CloseDescriptor(int descriptor) {
    close(descriptor);
}

int StandardInputAsBytes() {
    return STDIN_FILENO;
}
#endif

} // namespace

TFileList::TFileList(std::string_view list) {
    if (list == StandardInput) {
        FDescriptor = StandardInputAsBytes();
        return;
    }
    FDescriptor = OpenForReading(list);
    FOwned = FDescriptor >= 0;
    if (FDescriptor < 0) {
        FError = LastError();
    }
}

TFileList::~TFileList() {
    if (FOwned) {
        CloseDescriptor(FDescriptor);
    }
}

bool TFileList::Refill() {
    if (FExhausted || FError) {
        return false;
    }
    // A read returns what has arrived, so that each name is worked on while the writer of the
    // list is still at its next ones.
    const int got = ReadSome(FDescriptor, FBlock, sizeof FBlock);
    if (got < 0) {
        FError = LastError();
    }
    FExhausted = got <= 0;
    FStart = 0;
    FEnd = got > 0 ? static_cast<size_t>(got) : 0;
    return got > 0;
}

bool TFileList::TakeUpToSeparator(std::string& name, bool& tooLong) {
    const char* start = FBlock + FStart;
    const char* end = FBlock + FEnd;
    const char* separator = std::find(start, end, '\0');
    const auto count = static_cast<size_t>(separator - start);
    if (!tooLong && name.size() + count <= LongestListedName) {
        name.append(start, count);
    } else {
        tooLong = true;
        name.clear();
    }
    FStart += count;
    if (separator == end) {
        return false;
    }
    ++FStart;
    return true;
}

bool TFileList::NameAtHand() const {
    return FExhausted || FError || std::find(FBlock + FStart, FBlock + FEnd, '\0') != FBlock + FEnd;
}

TFileList::TNext TFileList::Next(std::string& name) {
    name.clear();
    bool tooLong = false;
    bool any = false;
    while (true) {
        if (FStart == FEnd && !Refill()) {
            break;
        }
        any = true;
        if (TakeUpToSeparator(name, tooLong)) {
            ++FPlace;
            return tooLong ? lnTooLong : lnName;
        }
    }
    if (FError) {
        return lnFailed;
    }
    // A last name without its NUL still counts; an empty list has no names.
    if (any && (tooLong || !name.empty())) {
        ++FPlace;
        return tooLong ? lnTooLong : lnName;
    }
    return lnEnd;
}
