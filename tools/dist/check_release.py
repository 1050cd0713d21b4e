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
    """{name: path} of every archive a member was taken from, every member
    taken (as "archive(member)") and every object file loaded, outside the
    build tree (the program's own code)."""
    found = {}
    for line in map_text.splitlines():
        # "archive(member)" at the start of a line: a member the link took
        # (the memory map further down indents its file names).
        member = re.match(r"(/\S+?\.a)\(([^)\s]+)\)", line)
        if member:
            found[os.path.basename(member.group(1))] = member.group(1)
            found[f"{os.path.basename(member.group(1))}({member.group(2)})"] = member.group(1)
        loaded = re.match(r"LOAD (/\S+\.o)$", line)
        if loaded:
            found[os.path.basename(loaded.group(1))] = loaded.group(1)
    tree = os.path.realpath(build_tree) + os.sep
    return {name: path for name, path in found.items() if not os.path.realpath(path).startswith(tree)}


def is_import_library(path):
    """An import library of a DLL (dlltool names the DLL), which brings no code
    of its own; the image's imports are checked to be system DLLs only."""
    result = subprocess.run([DLLTOOL, "--identify", path], capture_output=True, text=True)
    return result.returncode == 0 and result.stdout.strip().lower().endswith(".dll")


# Archive members compiled from a source under the permission notices of
# Hewlett-Packard's and Silicon Graphics' Standard Template Library, which ask
# to appear in supporting documentation (libstdc++'s red-black tree, behind
# std::map and std::set). The link map names the member, not its notices.
MEMBER_NOTICES = {
    "libstdc++.a(tree.o)": ["Copyright (c) 1996,1997 Silicon Graphics Computer Systems, Inc.",
                            "Copyright (c) 1994 Hewlett-Packard Company"],
}
# A copyright line, the holder on the next, then a permission notice of that
# kind, in a toolchain header (comment marks taken off).
HEADER_NOTICE = re.compile(r"Copyright \(c\) ([0-9][0-9,\- ]*)\n([^\n]+)\n\s*(Permission to use, copy, modify, "
                           r"distribute and sell this software.*?warranty\.)", re.S)


def words(text):
    return " ".join(text.split())


def compiled_headers(build_tree):
    """The headers the build compiled in (the toolchain's among them), from
    the compiler's dependency files (*.d) in the build tree."""
    headers = set()
    for folder, _, files in os.walk(os.path.join(build_tree, "CMakeFiles")):
        for name in files:
            if name.endswith(".d"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    headers.update(path for path in f.read().replace("\\\n", " ").split()
                                   if path.startswith("/") and not path.endswith(":"))
    return sorted(headers)


def header_notices(paths):
    """{copyright line: (permission notice, header)} of the headers' notices."""
    notices = {}
    for path in paths:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = "\n".join(re.sub(r"^\s*(?:/\*+|\*+/?|//)? ?", "", line) for line in f.read().splitlines())
        for found in HEADER_NOTICE.finditer(text):
            line = f"Copyright (c) {found.group(1).strip()} {found.group(2).strip()}"
            notices.setdefault(line, (found.group(3), path))
    return notices


def check_notices(map_text, build_tree, source, is_import=is_import_library, headers=None):
    """Every file the link took from the toolchain has its notice in the
    table; every permission notice of a member or header compiled in that asks
    to appear in the documentation is in the notices, word for word; and
    every notice covers something. `headers` defaults to those the build tree's
    dependency files name."""
    table = dict(companion_files.read_notice_table(source))
    problems = []
    covered = set()
    linked = linked_files(map_text, build_tree)
    for name, path in sorted(linked.items()):
        if name in table:
            covered.add(table[name])
        elif "(" not in name and not is_import(path):
            problems.append(f"the link took {name} ({path}), which has no notice in {companion_files.NOTICE_TABLE}")
    texts = {notice: words(companion_files.read_text(source, os.path.join(companion_files.NOTICES_FOLDER, notice)))
             for notice in companion_files.notice_names(source)}
    required = [(line, None, name) for name in sorted(linked) for line in MEMBER_NOTICES.get(name, [])]
    if headers is None:
        headers = compiled_headers(build_tree)
        if not headers:
            problems.append(f"no compiler dependency files (*.d) in {build_tree}: the headers compiled in are unknown")
    found = header_notices(headers)
    required += [(line, permission, header) for line, (permission, header) in sorted(found.items())]
    for line, permission, needed_by in required:
        holders = [notice for notice, text in texts.items()
                   if words(line) in text and (permission is None or words(permission) in text)]
        covered.update(holders)
        if not holders:
            problems.append(f"{needed_by} carries the notice \"{line}\", which asks to appear in the documentation, "
                            f"and no notice in {companion_files.NOTICE_TABLE} holds it with its permission text")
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
