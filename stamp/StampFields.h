#pragma once
// Where the two stamp fields lie in a client executable and how a field's value is laid out in
// bytes: what every reader and writer of the stamp shares, on nothing else.

#include <array>
#include <cstdint>

// Absolute byte positions of the two little-endian fields; they fit one build of the client.
// The check field lies before the version field and at an odd, unaligned offset.
constexpr int64_t VersionFieldOffset = 3143400;
constexpr int64_t CheckFieldOffset = 1414493;
constexpr int64_t StampFieldSize = 4;

// A file long enough for the version field is then long enough for the check field: the reads
// and the size check before a write test the version field's end alone.
static_assert(CheckFieldOffset + StampFieldSize <= VersionFieldOffset,
              "the check field lies wholly before the version field");

using TStampFieldBytes = std::array<unsigned char, StampFieldSize>;

// A field's value as the writer puts it into the file: four bytes, low byte first.
constexpr TStampFieldBytes StampFieldBytes(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

// The value that a field's four bytes hold.
constexpr int32_t StampFieldValue(const TStampFieldBytes& bytes) {
    const uint32_t bits = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                          uint32_t{bytes[3]} << 24;
    return static_cast<int32_t>(bits);
}
