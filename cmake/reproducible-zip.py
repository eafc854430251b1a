#!/usr/bin/env python3
"""Writes a zip of the files named, in the order named, that holds nothing of the machine or the
moment it was made: each entry dated SECONDS (since 1970, in UTC) and marked as a plain file
readable by all (executable too where the file is), without the owner, access and change times
that other zip writers add.

Usage: reproducible-zip.py ZIP SECONDS FOLDER ENTRY...   (ENTRY relative to FOLDER)
"""

import os
import sys
import time
import zipfile


def main():
    target, seconds, folder, entries = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    date = time.gmtime(seconds)[:6]
    with zipfile.ZipFile(target + ".partial", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for entry in entries:
            path = os.path.join(folder, entry)
            info = zipfile.ZipInfo(entry, date_time=date)
            info.create_system = 3  # Unix, so that the mode below is read
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(info, source.read())
    os.replace(target + ".partial", target)


if __name__ == "__main__":
    main()
