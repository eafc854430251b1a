#pragma once
// Reasons that are this program's own rather than the operating system's: the raw file layer
// gives them where it refuses a file that the system itself would have opened.

#include <system_error>

enum class TStampError {
    NotRegularFile = 1,
    // No write permission for anyone in the file's mode, which root would otherwise override.
    ReadOnlyFile,
    // Another writer of this program held the file's lock for longer than a reader or writer
    // waits.
    FileLocked,
};

const std::error_category& StampErrorCategory();
std::error_code make_error_code(TStampError error);

template <> struct std::is_error_code_enum<TStampError> : std::true_type {};
