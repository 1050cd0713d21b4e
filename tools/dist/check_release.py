#!/usr/bin/python3
"""Checks of the release beyond its manifests: what the zip's executable is
(pe_image.py), whether its third-party notices cover what the link took,
and the zip's text files.

    check_release.py DIST_DIR LINK_MAP SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import companion_files  # noqa: E402
import package  # noqa: E402
import pe_image  # noqa: E402

DLLTOOL = "x86_64-w64-mingw32-dlltool"


def linked_files(map_text, build_tree):
    """{file name: path} of every archive a member was taken from and every
    object file loaded, outside the build tree (the program's own code)."""
    found = {}
    for line in map_text.splitlines():
        # "archive(member)" at the start of a line: a member the link took
        # (the memory map further down indents its file names).
        taken = re.match(r"(/\S+?\.a)\(", line) or re.match(r"LOAD (/\S+\.o)$", line)
        if taken:
            found[os.path.basename(taken.group(1))] = taken.group(1)
    tree = os.path.realpath(build_tree) + os.sep
    return {name: path for name, path in found.items() if not os.path.realpath(path).startswith(tree)}


def is_import_library(path):
    """An import library of a DLL (dlltool names the DLL), which brings no code
    of its own; the image's imports are checked to be system DLLs only."""
    result = subprocess.run([DLLTOOL, "--identify", path], capture_output=True, text=True)
    return result.returncode == 0 and result.stdout.strip().lower().endswith(".dll")


def check_notices(map_text, build_tree, source, is_import=is_import_library):
    table = dict(companion_files.read_notice_table(source))
    problems = []
    covered = set()
    for name, path in sorted(linked_files(map_text, build_tree).items()):
        if name in table:
            covered.add(table[name])
        elif not is_import(path):
            problems.append(f"the link took {name} ({path}), which has no notice in {companion_files.NOTICE_TABLE}")
    for notice in companion_files.notice_names(source):
        if notice not in covered:
            problems.append(f"notice {notice} covers nothing the link took: drop it from {companion_files.NOTICE_TABLE}")
    return problems


def check_zip(zip_path, source):
    """The executable's header fields, and the text files as companion_files
    writes them: in CR LF, the licence under a name Windows opens."""
    problems = []
    with zipfile.ZipFile(zip_path) as archive:
        entries = {name: archive.read(name) for name in archive.namelist()}
    problems += [f"{package.EXE_NAME}: {p}" for p in pe_image.check(entries.get(package.EXE_NAME, b""))]
    for name, expected in companion_files.companion_files(source).items():
        if entries.get(name) != expected:
            problems.append(f"{name} in the zip is not what companion_files.py writes")
    for name, data in entries.items():
        if name.endswith(".txt") and re.search(rb"(?<!\r)\n", data):
            problems.append(f"{name} has a line that does not end in CR LF")
    if not any(name.lower() == "license.txt" for name in entries):
        problems.append("no LICENSE.txt in the zip")
    return problems


def check(dist, map_path, source):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        map_text = f.read()
    version = package.read_version(source)
    return (check_zip(os.path.join(dist, package.zip_name(version)), source) +
            check_notices(map_text, os.path.dirname(map_path), source))


def main():
    problems = check(*sys.argv[1:4])
    for problem in problems:
        print("FAIL", problem)
    if problems:
        sys.exit(1)
    print("release: the image's header fields, the notices against the link map and the zip's text pass")


if __name__ == "__main__":
    main()
