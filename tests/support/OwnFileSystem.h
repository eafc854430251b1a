#pragma once
// POSIX only: a small file system of the test's own (a tmpfs, which needs root to mount), so that
// a test can fill it up or make it read-only, and holds the attributes a tmpfs has whatever the
// file system the tests run on.

#include <cstdint>
#include <filesystem>
#include <string>

class TOwnFileSystem {
public:
    TOwnFileSystem(const std::filesystem::path& where, int64_t bytes);
    ~TOwnFileSystem();
    TOwnFileSystem(const TOwnFileSystem&) = delete;
    TOwnFileSystem& operator=(const TOwnFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

    // Writes a file until no room is left.
    void Fill();
    // Mounts it again read-only; false when that fails.
    bool MakeReadOnly();

private:
    std::filesystem::path FPath;
    bool FMounted = false;
};
