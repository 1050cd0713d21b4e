#!/usr/bin/python3
"""The text files the release zip carries beside the executable.

    companion_files.py --out DIR

Writes into DIR the exact bytes of every companion file, under the name it
has in the zip. package.py packs this folder's files, and the build embeds
their SHA-256 hashes in the executable, whose uninstall removes a file of
that name from its folder only when the bytes are these.
"""
import argparse
import os
import shutil

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Name in the zip: file in the source tree.
COMPANION_FILES = {
    # The user README: its text names only files the zip holds.
    "README.txt": os.path.join("packaging", "README.txt"),
    "LICENSE": "LICENSE",
}


def write_companion_files(out):
    """Writes the files into `out` (created if missing); returns their names."""
    os.makedirs(out, exist_ok=True)
    for name, source in COMPANION_FILES.items():
        shutil.copyfile(os.path.join(SOURCE, source), os.path.join(out, name))
    return sorted(COMPANION_FILES)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    write_companion_files(args.out)


if __name__ == "__main__":
    main()
