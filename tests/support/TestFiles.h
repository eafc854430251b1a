#pragma once
// Real files in a fresh temporary folder, removed again when the test ends.

#include "StampFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A file's bytes, or some of them, as the tests read and expect them.
using TBytes = std::vector<unsigned char>;

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

// The length of the shortest file that holds a whole stamp: it ends with the version field.
constexpr int64_t FileEndingWithVersion = VersionFieldOffset + StampFieldSize;

// A file of that size filled with a repeating non-zero pattern, so that any stray write shows.
void MakePatternFile(const std::filesystem::path& path, int64_t size);
// A sparse file of that size: costs no disk space whatever its length.
void MakeSparseFile(const std::filesystem::path& path, int64_t size);
// A file large enough to hold both stamp fields, holding the given stamp.
void MakeStampedFile(const std::filesystem::path& path, const TVersionStamp& stamp,
                     int64_t size = 4 * 1024 * 1024);

TBytes ReadAllBytes(const std::filesystem::path& path);
// The bytes at offset, for files too large to read whole.
TBytes ReadBytesAt(const std::filesystem::path& path, int64_t offset, size_t count);
void WriteBytesAt(const std::filesystem::path& path, int64_t offset, const TBytes& bytes);
// A field's value as the file holds it: four bytes, low byte first. The tests' own encoder and
// decoder, apart from the core's, so that a fault in the core's shows.
TBytes LittleEndianBytes(int32_t value);
int32_t LittleEndianValue(const TBytes& bytes);
// The stamp as the file's bytes at the two field offsets hold it, decoded by the tests.
TVersionStamp StampBytesIn(const std::filesystem::path& path);
// Empty when both hold the same bytes; otherwise where they first part, so that a failure names
// one offset instead of printing megabytes.
std::string FirstDifferingByte(const TBytes& expected, const TBytes& actual);
// The bytes with those of a field put in at offset, as a file holds them after a write there.
TBytes WithFieldBytes(TBytes bytes, int64_t offset, const TBytes& field);
// The bytes with both fields of the stamp put in, as a file holds them after that stamp is
// written: its old bytes with the two fields replaced.
TBytes WithStampBytes(TBytes bytes, const TVersionStamp& stamp);
