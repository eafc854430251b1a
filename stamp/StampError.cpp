#include "StampError.h"

#include <string>

namespace {

class TStampErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "stamp"; }
    std::string message(int code) const override {
        switch (static_cast<TStampError>(code)) {
        case TStampError::NotRegularFile:
            return "Not a regular file";
        case TStampError::ReadOnlyFile:
            return "The file is read-only";
        case TStampError::FileLocked:
            return "Another writer of this tool holds the file";
        }
        return "Unknown error";
    }
};

} // namespace

// Never destroyed: a reader or writer on a thread that the window leaves running as the program
// ends may still make an error code of this category after the program's statics have gone.
const std::error_category& StampErrorCategory() {
    static const auto* const category = new TStampErrorCategory;
    return *category;
}

std::error_code make_error_code(TStampError error) {
    return {static_cast<int>(error), StampErrorCategory()};
}
