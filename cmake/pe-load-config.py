#!/usr/bin/env python3
"""Points a MinGW-w64 executable's load configuration entry at its _load_config_used symbol.

MSVC's linker fills the PE header's load configuration entry (data directory 10) from the
_load_config_used structure; GNU ld up to binutils 2.40 leaves it empty, so Windows never sees
the structure's DependentLoadFlags. This writes the entry after the link: the structure's
address, found with nm, and its size; run again, it writes the same. A structure missing from
the executable is an error, never skipped. The linker's CheckSum would then be stale, so it is
worked out anew for the file as written.

Usage: pe-load-config.py NM EXECUTABLE
       pe-load-config.py --check EXECUTABLE   exits 0 only if it keeps its imports in System32
                                              and its CheckSum matches the file
"""

import struct
import subprocess
import sys

LOAD_CONFIG_ENTRY = 10
PE32_PLUS = 0x20B
# Where a 64-bit load configuration keeps DependentLoadFlags, and the flag for System32 only.
DEPENDENT_LOAD_FLAGS = 0x4E
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800


def Fail(message):
    sys.exit(f"pe-load-config: {message}")


def SymbolAddress(nm, executable, name):
    listing = subprocess.run([nm, executable], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    Fail(f"{executable} holds no {name}; link it with the safe_dll_search library")


def OptionalHeader(image, executable):
    """Where the PE header and its optional header start, and the image's base address."""
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if image[header:header + 4] != b"PE\0\0":
        Fail(f"{executable} is not a PE executable")
    optional = header + 24
    magic, = struct.unpack_from("<H", image, optional)
    if magic != PE32_PLUS:
        Fail(f"{executable} is not a 64-bit executable")
    image_base, = struct.unpack_from("<Q", image, optional + 24)
    return header, optional, image_base


def LoadConfigEntry(optional):
    return optional + 112 + 8 * LOAD_CONFIG_ENTRY


def CheckSumField(optional):
    return optional + 64


def ImageCheckSum(image, field):
    """The PE CheckSum: the file's 16-bit words added with end-around carry, the CheckSum
    field itself taken as zero, plus the file's length."""
    padded = bytes(image[:field]) + bytes(4) + bytes(image[field + 4:])
    if len(padded) % 2:
        padded += b"\0"
    total = sum(struct.unpack_from(f"<{len(padded) // 2}H", padded))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def Point(nm, executable):
    with open(executable, "r+b") as file:
        image = bytearray(file.read())
        header, optional, image_base = OptionalHeader(image, executable)
        config_rva = SymbolAddress(nm, executable, "_load_config_used") - image_base
        # The structure's own first field holds its size.
        config_size, = struct.unpack_from("<I", image, FileOffset(image, header, config_rva))
        struct.pack_into("<II", image, LoadConfigEntry(optional), config_rva, config_size)
        field = CheckSumField(optional)
        struct.pack_into("<I", image, field, ImageCheckSum(image, field))
        file.seek(0)
        file.write(image)


def Check(executable):
    with open(executable, "rb") as file:
        image = file.read()
    header, optional, _ = OptionalHeader(image, executable)
    config_rva, config_size = struct.unpack_from("<II", image, LoadConfigEntry(optional))
    if config_rva == 0 or config_size < DEPENDENT_LOAD_FLAGS + 2:
        Fail(f"{executable} has no load configuration with DependentLoadFlags")
    flags, = struct.unpack_from("<H", image,
                                FileOffset(image, header, config_rva) + DEPENDENT_LOAD_FLAGS)
    if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
        Fail(f"{executable}: DependentLoadFlags {flags:#x}, not {LOAD_LIBRARY_SEARCH_SYSTEM32:#x}")
    field = CheckSumField(optional)
    stored, = struct.unpack_from("<I", image, field)
    if stored != ImageCheckSum(image, field):
        Fail(f"{executable}: CheckSum {stored:#x} does not match the file")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if sys.argv[1] == "--check":
        Check(sys.argv[2])
    else:
        Point(*sys.argv[1:])


def FileOffset(image, header, rva):
    """Where in the file the section holding that address keeps it."""
    sections, = struct.unpack_from("<H", image, header + 6)
    optional_size, = struct.unpack_from("<H", image, header + 20)
    table = header + 24 + optional_size
    for index in range(sections):
        entry = table + 40 * index
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", image, entry + 8)
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    Fail(f"no section holds the address {rva:#x}")


if __name__ == "__main__":
    main()
