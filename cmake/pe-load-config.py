#!/usr/bin/env python3
"""Points a MinGW-w64 executable's load configuration entry at its _load_config_used symbol.

MSVC's linker fills the PE header's load configuration entry (data directory 10) from the
_load_config_used structure; GNU ld up to binutils 2.40 leaves it empty, so Windows never sees
the structure's DependentLoadFlags. This writes the entry after the link: the structure's
address, found with nm, and its size; run again, it writes the same. A structure missing from
the executable is an error, never skipped.

Usage: pe-load-config.py NM EXECUTABLE
"""

import struct
import subprocess
import sys

LOAD_CONFIG_ENTRY = 10
PE32_PLUS = 0x20B


def Fail(message):
    sys.exit(f"pe-load-config: {message}")


def SymbolAddress(nm, executable, name):
    listing = subprocess.run([nm, executable], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    Fail(f"{executable} holds no {name}; link it with the safe_dll_search library")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    nm, executable = sys.argv[1:]
    with open(executable, "r+b") as file:
        image = bytearray(file.read())
        header = struct.unpack_from("<I", image, 0x3C)[0]
        if image[header:header + 4] != b"PE\0\0":
            Fail(f"{executable} is not a PE executable")
        optional = header + 24
        magic, = struct.unpack_from("<H", image, optional)
        if magic != PE32_PLUS:
            Fail(f"{executable} is not a 64-bit executable")
        image_base, = struct.unpack_from("<Q", image, optional + 24)
        config_rva = SymbolAddress(nm, executable, "_load_config_used") - image_base
        # The structure's own first field holds its size.
        config_offset = FileOffset(image, header, config_rva)
        config_size, = struct.unpack_from("<I", image, config_offset)
        entry = optional + 112 + 8 * LOAD_CONFIG_ENTRY
        struct.pack_into("<II", image, entry, config_rva, config_size)
        file.seek(0)
        file.write(image)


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
