#!/usr/bin/env python3
"""Packs every file under a folder into a ZIP whose bytes depend only on the files' names and contents.

Usage: python3 scripts/zip_folder.py FOLDER OUT.zip EPOCH

Entries are the files' paths relative to FOLDER (so FOLDER's own files sit at the archive's top),
in byte order of their names, each dated EPOCH (seconds since 1970, UTC) with mode 0644 and no extra
fields; no directory entries, no comment. zip(1) and CPack take times, modes and order from the disk
and the local time zone, which is why the release writes this archive itself.
"""
import os
import sys
import time
import zipfile


def main(argv):
    if len(argv) != 4 or not argv[3].isdigit():
        print("usage: zip_folder.py FOLDER OUT.zip EPOCH", file=sys.stderr)
        return 2
    folder, out, epoch = argv[1], argv[2], int(argv[3])
    # A ZIP date is a calendar time without a zone and starts in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    names = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            path = os.path.join(top, name)
            if os.path.islink(path) or not os.path.isfile(path):
                print(f"zip_folder.py: {path} is not a regular file", file=sys.stderr)
                return 1
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    if not names:
        print(f"zip_folder.py: {folder} holds no files", file=sys.stderr)
        return 1
    names.sort(key=lambda n: n.encode("utf-8"))
    with zipfile.ZipFile(out, "w") as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = 0o100644 << 16
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
