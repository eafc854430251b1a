#include "TestFiles.h"

#include "StampFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("talmoor-test-" + std::to_string(random()));
        // Returns false for a folder that already exists, so a name in use leads to another draw
        // instead of sharing someone else's folder.
        if (fs::create_directory(candidate)) {
            FPath = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
    // The error_code overloads keep file system errors from throwing out of the destructor. A
    // failed increment turns the iterator into the end iterator, so the loop stops and remove_all
    // still runs.
    std::error_code ignored;
    // A test may have left read-only files or folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(FPath, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Comes before the increment, which is what descends into a folder: by then the owner may
        // list it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(FPath, ignored);
}

void MakePatternFile(const fs::path& path, int64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 16);
    for (size_t i = 0; i < block.size(); ++i) {
        // Gives the letters A to W. The pattern restarts with each block, as 65536 is no multiple
        // of 23: offset 65535 holds 0x49 (65535 % 23 is 8) and offset 65536 holds 0x41 again.
        block[i] = static_cast<char>(0x41 + i % 23);
    }
    // A size of 100000 is written as 65536 and then 34464 bytes; a size of 0 leaves an empty file.
    for (int64_t left = size; left > 0;) {
        const auto count = static_cast<std::streamsize>(
            std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        out.write(block.data(), count);
        left -= count;
    }
    ASSERT_TRUE(out.good()) << path;
}

void MakeSparseFile(const fs::path& path, int64_t size) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc); }
    // Needs an existing file, hence the stream opened and closed first. The added length reads as
    // zeros.
    fs::resize_file(path, static_cast<uintmax_t>(size));
}

void MakeStampedFile(const fs::path& path, const TVersionStamp& stamp, int64_t size) {
    // Has to come first, since it truncates the file and would wipe the fields.
    MakePatternFile(path, size);
    WriteBytesAt(path, VersionFieldOffset, LittleEndianBytes(stamp.Version));
    WriteBytesAt(path, CheckFieldOffset, LittleEndianBytes(stamp.Check));
}

TBytes ReadAllBytes(const fs::path& path) {
    // One read of the whole file: byte-wise iteration takes seconds per client in debug builds.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    TBytes bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

TBytes ReadBytesAt(const fs::path& path, int64_t offset, size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    TBytes bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void WriteBytesAt(const fs::path& path, int64_t offset, const TBytes& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

TBytes LittleEndianBytes(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

int32_t LittleEndianValue(const TBytes& bytes) {
    uint32_t bits = 0;
    for (size_t index = bytes.size(); index-- > 0;) {
        bits = bits << 8 | bytes[index];
    }
    return static_cast<int32_t>(bits);
}

TVersionStamp StampBytesIn(const fs::path& path) {
    return {LittleEndianValue(ReadBytesAt(path, VersionFieldOffset, StampFieldSize)),
            LittleEndianValue(ReadBytesAt(path, CheckFieldOffset, StampFieldSize))};
}

std::string FirstDifferingByte(const TBytes& expected, const TBytes& actual) {
    if (expected.size() != actual.size()) {
        return "size " + std::to_string(actual.size()) + " instead of " +
               std::to_string(expected.size());
    }
    const auto parted = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (parted.first == expected.end()) {
        return {};
    }
    std::ostringstream text;
    text << "offset " << parted.first - expected.begin() << " holds " << int{*parted.second}
         << " instead of " << int{*parted.first};
    return text.str();
}

TBytes WithFieldBytes(TBytes bytes, int64_t offset, const TBytes& field) {
    for (size_t index = 0; index < field.size(); ++index) {
        bytes.at(static_cast<size_t>(offset) + index) = field[index];
    }
    return bytes;
}

TBytes WithStampBytes(TBytes bytes, const TVersionStamp& stamp) {
    return WithFieldBytes(
        WithFieldBytes(std::move(bytes), VersionFieldOffset, LittleEndianBytes(stamp.Version)),
        CheckFieldOffset, LittleEndianBytes(stamp.Check));
}
