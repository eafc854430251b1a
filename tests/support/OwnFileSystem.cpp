/*
 * Mounts a tmpfs of a given size on a directory it creates and unmounts it at the end; a mount
 * that fails is only recorded, for Mounted to tell.
 */
#include "OwnFileSystem.h"

#include <fstream>
#include <vector>

#include <sys/mount.h>

TOwnFileSystem::TOwnFileSystem(const std::filesystem::path& where, int64_t bytes) : FPath(where) {
    std::filesystem::create_directory(FPath);
    const std::string size = "size=" + std::to_string(bytes);
    FMounted = mount("tmpfs", FPath.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

TOwnFileSystem::~TOwnFileSystem() {
    if (FMounted) {
        umount(FPath.c_str());
    }
}

void TOwnFileSystem::Fill() {
    std::ofstream filler(FPath / "filler", std::ios::binary);
    const std::vector<char> block(4096, 'F');
    // Flushing each block makes a full file system fail the stream, which ends the loop.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        filler.flush();
    }
}

bool TOwnFileSystem::MakeReadOnly() {
    return mount(nullptr, FPath.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
