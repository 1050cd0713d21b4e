#!/usr/bin/python3
"""The text files the release zip carries beside the executable, byte for byte.

    companion_files.py --out DIR [--source DIR]

Writes README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt into DIR. The zip
(package.py) takes exactly these bytes, and the build hashes them, so they
depend on committed files only, never on the link. Text is in CR LF: Notepad
before Windows 10 1809 shows LF text as one line.
"""
import argparse
import os
import re
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTICES_FOLDER = os.path.join("packaging", "notices")
NOTICE_TABLE = os.path.join(NOTICES_FOLDER, "libraries.conf")
README_FILE = "README.txt"
LICENSE_FILE = "LICENSE.txt"
NOTICES_FILE = "THIRD-PARTY-NOTICES.txt"
NOTICES_HEADER = """Third-party notices
===================

Vornik.Kestrola.exe is a single statically linked file. Besides the program's
own code (MIT licence, see LICENSE.txt) it contains parts of the following
libraries of its compiler's toolchain, under the licences below.

"""


def read_notice_table(source):
    """[(linked file name, notice file name)] in the table's order."""
    table = []
    with open(os.path.join(source, NOTICE_TABLE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            found = re.fullmatch(r"(\S+)\s*=\s*(\S+\.txt)", line)
            if not found:
                sys.exit(f"companion_files: {NOTICE_TABLE}:{number}: expected 'library = notice.txt'")
            table.append((found.group(1), found.group(2)))
    return table


def notice_names(source):
    """The notice files in the order they first appear in the table."""
    names = []
    for _, notice in read_notice_table(source):
        if notice not in names:
            names.append(notice)
    return names


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def read_text(source, relative):
    with open(os.path.join(source, relative), encoding="utf-8") as f:
        return f.read()


def notices_text(source):
    parts = [read_text(source, os.path.join(NOTICES_FOLDER, name)).rstrip("\n") + "\n"
             for name in notice_names(source)]
    return NOTICES_HEADER + "\n\n".join(parts)


def companion_files(source=SOURCE):
    """{name in the zip: bytes}"""
    return {
        README_FILE: crlf(read_text(source, os.path.join("packaging", README_FILE))),
        LICENSE_FILE: crlf(read_text(source, "LICENSE")),
        NOTICES_FILE: crlf(notices_text(source)),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--source", default=SOURCE)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, data in companion_files(args.source).items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
