#include "StampFile.h"

#include "RawFile.h"

#include <array>

namespace {

using TFieldBytes = std::array<unsigned char, StampFieldSize>;

TFieldBytes EncodeLittleEndian(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

int32_t DecodeLittleEndian(const TFieldBytes& bytes) {
    const uint32_t bits = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                          uint32_t{bytes[3]} << 24;
    return static_cast<int32_t>(bits);
}

bool HoldsField(const TRawFile& file, int64_t offset) {
    return file.Size() >= offset + StampFieldSize;
}

// Reads one field; fewer than four bytes count as a field that is not there.
bool ReadField(TRawFile& file, int64_t offset, int32_t& value, std::error_code& reason) {
    TFieldBytes bytes{};
    if (!HoldsField(file, offset) ||
        file.ReadAt(offset, bytes.data(), bytes.size(), reason) != bytes.size()) {
        return false;
    }
    value = DecodeLittleEndian(bytes);
    return true;
}

TStampOutcome Failure(TStampAccessResult result, std::error_code reason = {}) {
    return {result, reason};
}

} // namespace

TStampOutcome ReadStamp(const std::filesystem::path& path, TVersionStamp& stamp) {
    TRawFile file;
    if (const std::error_code reason = file.Open(path, TRawFile::fmRead)) {
        return Failure(saOpenFailed, reason);
    }
    std::error_code reason;
    TVersionStamp read;
    if (!ReadField(file, VersionFieldOffset, read.Version, reason)) {
        return Failure(saVersionNotFound, reason);
    }
    if (!ReadField(file, CheckFieldOffset, read.Check, reason)) {
        return Failure(saCheckNotFound, reason);
    }
    // Closing a file that was only read cannot lose data, so its outcome is not reported.
    file.Close();
    stamp = read;
    return {};
}

TStampOutcome WriteStamp(const std::filesystem::path& path, const TVersionStamp& stamp) {
    TRawFile file;
    if (const std::error_code reason = file.Open(path, TRawFile::fmReadWrite)) {
        return Failure(saOpenFailed, reason);
    }
    if (!HoldsField(file, VersionFieldOffset)) {
        return Failure(saVersionNotFound);
    }
    const TFieldBytes version = EncodeLittleEndian(stamp.Version);
    if (const std::error_code reason =
            file.WriteAt(VersionFieldOffset, version.data(), version.size())) {
        return Failure(saWriteFailed, reason);
    }
    if (!HoldsField(file, CheckFieldOffset)) {
        return Failure(saCheckNotFound);
    }
    const TFieldBytes check = EncodeLittleEndian(stamp.Check);
    if (const std::error_code reason = file.WriteAt(CheckFieldOffset, check.data(), check.size())) {
        return Failure(saWriteFailed, reason);
    }
    if (const std::error_code reason = file.Flush()) {
        return Failure(saWriteFailed, reason);
    }
    if (const std::error_code reason = file.Close()) {
        return Failure(saWriteFailed, reason);
    }
    return {};
}

TStampMessage StampMessageFor(TStampOccasion occasion) {
    switch (occasion) {
    case soOpenFailed:
        return {"Could not open game.exe file.", "Failed"};
    case soVersionNotFound:
        return {"Could not locate Version in file.", "Failed"};
    case soCheckNotFound:
        return {"Could not locate Checksum in file.", "Failed"};
    case soWriteDone:
        return {"File Version update success.", "Complete"};
    case soReadMatches:
        return {"File version looks okay.", "File OK"};
    case soReadMismatch:
        return {"File Version does not seem/ncompatible with this tool.", "File OK"};
    case soWriteFailed:
        return {"Could not write Version to file.", "Failed"};
    }
    return {"", ""};
}

TStampOccasion FailureOccasionOf(TStampAccessResult result) {
    switch (result) {
    case saVersionNotFound:
        return soVersionNotFound;
    case saCheckNotFound:
        return soCheckNotFound;
    case saWriteFailed:
        return soWriteFailed;
    case saOk:
    case saOpenFailed:
        break;
    }
    return soOpenFailed;
}

namespace {

class TStampErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "stamp"; }
    std::string message(int code) const override {
        switch (static_cast<TStampError>(code)) {
        case TStampError::NotRegularFile:
            return "Not a regular file";
        }
        return "Unknown error";
    }
};

} // namespace

const std::error_category& StampErrorCategory() {
    static const TStampErrorCategory category;
    return category;
}

std::error_code make_error_code(TStampError error) {
    return {static_cast<int>(error), StampErrorCategory()};
}
