#!/usr/bin/python3
"""Test of check_release.py: the release package.py wrote passes, and each of
a table of broken copies (of the zip, the link map or the notice table) is
caught with the reason.

    test_release.py DIST_DIR LINK_MAP SOURCE_DIR
"""
import os
import shutil
import struct
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broken_copies  # noqa: E402
import check_release  # noqa: E402
import companion_files  # noqa: E402
import package  # noqa: E402


def rewrite_zip(change):
    """A copy of the zip whose entries {name: bytes} `change` edits in place."""
    def apply(dist, version):
        path = os.path.join(dist, package.zip_name(version))
        with zipfile.ZipFile(path) as archive:
            entries = {entry: archive.read(entry) for entry in archive.namelist()}
        change(entries)
        with zipfile.ZipFile(path, "w") as archive:
            for entry, content in entries.items():
                archive.writestr(entry, content)
    return apply


def rewrite_entry(name, change):
    return rewrite_zip(lambda entries: entries.update({name: change(entries[name])}))


def remove_entry(name):
    return rewrite_zip(lambda entries: entries.pop(name))


def rename_entry(old, new):
    return rewrite_zip(lambda entries: entries.update({new: entries.pop(old)}))


def optional_header(image):
    return struct.unpack_from("<I", image, 0x3C)[0] + 24


def clear_dll_flag(bit):
    def change(image):
        image = bytearray(image)
        at = optional_header(image) + 70
        struct.pack_into("<H", image, at, struct.unpack_from("<H", image, at)[0] & ~bit)
        return bytes(image)
    return change


def change_characteristics(set_bits=0, clear_bits=0):
    """The file header's Characteristics, right after its optional header's size."""
    def change(image):
        image = bytearray(image)
        at = optional_header(image) - 2
        value = struct.unpack_from("<H", image, at)[0]
        struct.pack_into("<H", image, at, (value | set_bits) & ~clear_bits)
        return bytes(image)
    return change


def set_field(offset, value):
    def change(image):
        image = bytearray(image)
        struct.pack_into("<H", image, optional_header(image) + offset, value)
        return bytes(image)
    return change


def replace_bytes(old, new):
    return lambda image: image.replace(old, new)


# (what is broken, how, a word the report must contain)
ZIP_CASES = [
    ("not terminal-server aware", rewrite_entry(package.EXE_NAME, clear_dll_flag(0x8000)), "terminal-server"),
    ("no ASLR", rewrite_entry(package.EXE_NAME, clear_dll_flag(0x0040)), "ASLR"),
    ("no high-entropy addresses", rewrite_entry(package.EXE_NAME, clear_dll_flag(0x0020)),
     "high-entropy addresses"),
    # 64-bit ASLR also needs the whole address space and relocations to move the image.
    ("not large-address aware", rewrite_entry(package.EXE_NAME, change_characteristics(clear_bits=0x0020)),
     "large-address aware"),
    ("relocations stripped", rewrite_entry(package.EXE_NAME, change_characteristics(set_bits=0x0001)),
     "relocations stripped"),
    ("no NX", rewrite_entry(package.EXE_NAME, clear_dll_flag(0x0100)), "NX"),
    ("subsystem version of Windows 7", rewrite_entry(package.EXE_NAME, set_field(48, 6)), "subsystem version"),
    ("OS version of Windows XP", rewrite_entry(package.EXE_NAME, set_field(40, 5)), "os version"),
    ("no stack protector runtime",
     rewrite_entry(package.EXE_NAME, replace_bytes(b"stack smashing detected", b"stack smashing xxxxxxxx")),
     "stack protector"),
    ("FileDescription without the product name first",
     rewrite_entry(package.EXE_NAME, replace_bytes("Vornik.Kestrola keyboard".encode("utf-16-le"),
                                                   "Keyboard layout indicat".encode("utf-16-le")[:48])),
     "FileDescription"),
    ("executable over 320 KB", rewrite_entry(package.EXE_NAME, lambda image: image + b"\0" * 320 * 1024), "bytes"),
    ("README in LF", rewrite_entry(package.USER_README, lambda text: text.replace(b"\r\n", b"\n")), "CR LF"),
    ("notices with one LF line",
     rewrite_entry(companion_files.NOTICES_FILE, lambda text: text.replace(b"\r\n", b"\n", 1)), "CR LF"),
    ("licence without an extension", rename_entry(package.LICENSE_FILE, "LICENSE"), "LICENSE.txt"),
    ("notices missing", remove_entry(companion_files.NOTICES_FILE),
     companion_files.NOTICES_FILE),
]


def add_to_map(line):
    return lambda map_text: map_text.replace("Archive member included to satisfy reference by file (symbol)\n\n",
                                             "Archive member included to satisfy reference by file (symbol)\n\n"
                                             + line + "\n", 1)


def drop_table_line(library):
    def apply(source):
        path = os.path.join(source, companion_files.NOTICE_TABLE)
        with open(path, encoding="utf-8") as f:
            lines = [line for line in f if not line.startswith(library + " ")]
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)
    return apply


def add_table_line(line):
    def apply(source):
        with open(os.path.join(source, companion_files.NOTICE_TABLE), "a", encoding="utf-8") as f:
            f.write(line + "\n")
        with open(os.path.join(source, companion_files.NOTICES_FOLDER, line.split()[-1]), "w") as f:
            f.write("zlib\n")
    return apply


def load_object(path):
    """A LOAD line of the map's memory map: an object file the link loaded
    outside any archive."""
    return lambda map_text: map_text.replace("\nLOAD ", f"\nLOAD {path}\nLOAD ", 1)


def without_member(member):
    return lambda map_text: "\n".join(line for line in map_text.split("\n")
                                      if not line.split(" ")[0].endswith("/" + member))


def edit_notice(notice, old, new):
    def apply(source):
        path = os.path.join(source, companion_files.NOTICES_FOLDER, notice)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))
    return apply


TREE_MEMBER = "/usr/lib/gcc/x86_64-w64-mingw32/12-win32/libstdc++.a(tree.o)"
STL_NOTICE = "stl-hp-sgi.txt"


# (what is broken, change of the map text, change of the source copy, word,
# headers compiled in: None for those of the release build)
NOTICE_CASES = [
    ("a new static library without its notice",
     add_to_map("/usr/x86_64-w64-mingw32/lib/libzstd.a(zstd_compress.o)\n                              x.o (ZSTD_compress)"),
     None, "libzstd.a", None),
    ("a start-up object loaded outside any archive without its notice",
     load_object("/usr/lib/gcc/x86_64-w64-mingw32/12-win32/crtfastmath.o"), None, "crtfastmath.o", None),
    ("the C++ library's notice dropped", None, drop_table_line("libstdc++.a"), "libstdc++.a", None),
    ("a notice for a library the link did not take", None, add_table_line("libz.a = zlib.txt"), "zlib.txt", None),
    ("the STL's notices dropped, only the headers asking for them", without_member("libstdc++.a(tree.o)"),
     drop_table_line("libstdc++.a(tree.o)"), "Hewlett-Packard Company", None),
    ("the STL's notices dropped, only the tree's member asking for them",
     add_to_map(TREE_MEMBER + "\n                              x.o (_ZSt18_Rb_tree_incrementPSt18_Rb_tree_node_base)"),
     drop_table_line("libstdc++.a(tree.o)"), "tree.o", []),
    ("a header's permission notice reworded", None,
     edit_notice(STL_NOTICE, "Silicon Graphics makes no", "SGI makes no"), "Silicon Graphics", None),
    ("a copyright year of a header missing", None,
     edit_notice(STL_NOTICE, "Copyright (c) 1997-1999 Silicon", "Copyright (c) 1997 Silicon"), "1997-1999", None),
]


def scratch_source(source, scratch):
    copy = os.path.join(scratch, "source")
    shutil.copytree(os.path.join(source, companion_files.NOTICES_FOLDER),
                    os.path.join(copy, companion_files.NOTICES_FOLDER))
    return copy


def main():
    dist, map_path, source = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    problems = check_release.check(dist, map_path, source)
    if problems:
        failures.append("the release as written: " + "; ".join(problems))
    version = package.read_version(source)
    failures += broken_copies.uncaught(
        dist, version, ZIP_CASES,
        lambda copy: check_release.check_zip(os.path.join(copy, package.zip_name(version)), source))
    with open(map_path, encoding="utf-8", errors="replace") as f:
        map_text = f.read()
    for name, change_map, change_source, expected, headers in NOTICE_CASES:
        with tempfile.TemporaryDirectory() as scratch:
            copy = scratch_source(source, scratch)
            if change_source:
                change_source(copy)
            text = change_map(map_text) if change_map else map_text
            problems = check_release.check_notices(text, os.path.dirname(map_path), copy, headers=headers)
        if not any(expected in p for p in problems):
            failures.append(f"{name}: not caught (reported: {problems or 'nothing'})")
    # A build tree whose generator keeps no dependency files: the headers'
    # notices cannot be checked, and the check must say so.
    with tempfile.TemporaryDirectory() as empty_tree:
        problems = check_release.check_notices(map_text, empty_tree, source)
    if not any("dependency files" in p for p in problems):
        failures.append(f"a build tree without dependency files: not caught (reported: {problems or 'nothing'})")
    broken_copies.finish(failures, "release checks: the written release passes, every broken copy is caught")


if __name__ == "__main__":
    main()
