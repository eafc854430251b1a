#!/usr/bin/python3
"""Client files for the end-to-end runs: a client with a known stamp amid a repeating non-zero
pattern, so that any stray write shows, and the check that a client holds exactly the bytes
expected. Imported by drive_window.py; run from shell scripts as

    client_files.py make PATH VERSION CHECK
    client_files.py expect PATH ORIGINAL VERSION CHECK

`expect` exits with a message naming where PATH differs from ORIGINAL with that stamp written.
"""

import struct
import sys

VERSION_OFFSET = 3143400
CHECK_OFFSET = 1414493
CLIENT_SIZE = 4 * 1024 * 1024


def Stamped(data, version, check):
    stamped = bytearray(data)
    stamped[VERSION_OFFSET:VERSION_OFFSET + 4] = struct.pack("<i", version)
    stamped[CHECK_OFFSET:CHECK_OFFSET + 4] = struct.pack("<i", check)
    return bytes(stamped)


def MakeClient(path, version, check):
    """Writes the client and gives its bytes."""
    pattern = bytes(range(1, 252))
    data = Stamped((pattern * (CLIENT_SIZE // len(pattern) + 1))[:CLIENT_SIZE], version, check)
    with open(path, "wb") as file:
        file.write(data)
    return data


def DifferenceFrom(path, expected):
    """Empty when the file holds exactly the bytes expected, else where it differs."""
    with open(path, "rb") as file:
        actual = file.read()
    if actual == expected:
        return ""
    changed = [offset for offset in range(min(len(actual), len(expected)))
               if actual[offset] != expected[offset]]
    return (f"{path}: {len(actual)} bytes (expected {len(expected)}), "
            f"differs at offsets {changed[:16]}")


def main(arguments):
    if len(arguments) == 4 and arguments[0] == "make":
        MakeClient(arguments[1], int(arguments[2]), int(arguments[3]))
        return 0
    if len(arguments) == 5 and arguments[0] == "expect":
        with open(arguments[2], "rb") as file:
            original = file.read()
        difference = DifferenceFrom(arguments[1],
                                    Stamped(original, int(arguments[3]), int(arguments[4])))
        if difference:
            sys.exit(difference)
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
