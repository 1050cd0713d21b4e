#!/usr/bin/python3
"""The release executable's header fields, read from the file.

    pe_image.py EXE     prints them (`make dist` does)

check(data) lists what the released image must have and lacks: a 64-bit GUI
program for Windows 10 (subsystem and OS version 10.0) with address space
layout randomisation (relocations kept, dynamic base, high-entropy
addresses), no executable data (NX), terminal-server aware, the stack
protector's runtime linked in, the product name first in its FileDescription,
and at most 320 KB.
"""
import struct
import sys

MACHINE_AMD64 = 0x8664
PE32_PLUS = 0x20B
SUBSYSTEM_WINDOWS_GUI = 2
FILE_RELOCS_STRIPPED = 0x0001
FILE_LARGE_ADDRESS_AWARE = 0x0020
# DllCharacteristics bits, with the words `make dist` prints for them.
DLL_FLAGS = [
    (0x0040, "ASLR (dynamic base)"),
    (0x0020, "high-entropy addresses"),
    (0x0100, "NX (no executable data)"),
    (0x8000, "terminal-server aware"),
]
WINDOWS_10 = (10, 0)
# libssp's handler, linked only when compiled code calls it on a smashed stack.
STACK_PROTECTOR_TEXT = b"stack smashing detected"
PRODUCT_NAME = "Vornik.Kestrola"
MAX_SIZE = 320 * 1024


def read(data):
    """The fields the checks need, or None when `data` is no PE image."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    machine, _, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    os_version = struct.unpack_from("<HH", data, optional + 40)
    subsystem_version = struct.unpack_from("<HH", data, optional + 48)
    subsystem, dll_flags = struct.unpack_from("<HH", data, optional + 68)
    return {
        "machine": machine, "magic": magic, "characteristics": characteristics,
        "os_version": tuple(os_version), "subsystem_version": tuple(subsystem_version),
        "subsystem": subsystem, "dll_flags": dll_flags, "optional_size": optional_size,
        "stack_protector": STACK_PROTECTOR_TEXT in data,
        "description": version_string(data, "FileDescription"),
        "size": len(data),
    }


def version_string(data, key):
    """A value of the version block's string table: after the key (UTF-16,
    ending in a null) comes padding to 32 bits, then the value."""
    needle = (key + "\0").encode("utf-16-le")
    at = data.find(needle)
    if at < 0:
        return None
    start = at + len(needle)
    start += (4 - start % 4) % 4
    end = start
    while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[start:end].decode("utf-16-le", errors="replace")


def check(data):
    info = read(data)
    if info is None:
        return ["not a PE image"]
    problems = []
    if info["machine"] != MACHINE_AMD64 or info["magic"] != PE32_PLUS:
        problems.append("not a 64-bit image")
    if info["subsystem"] != SUBSYSTEM_WINDOWS_GUI:
        problems.append(f"subsystem {info['subsystem']}, not the GUI subsystem")
    for field in ("subsystem_version", "os_version"):
        if info[field] != WINDOWS_10:
            problems.append(f"{field.replace('_', ' ')} {info[field][0]}.{info[field][1]}, not 10.0")
    if info["characteristics"] & FILE_RELOCS_STRIPPED:
        problems.append("relocations stripped: no ASLR")
    if not info["characteristics"] & FILE_LARGE_ADDRESS_AWARE:
        problems.append("not large-address aware: no high-entropy ASLR")
    for bit, name in DLL_FLAGS:
        if not info["dll_flags"] & bit:
            problems.append(f"not {name}")
    if not info["stack_protector"]:
        problems.append("no stack protector runtime in the image")
    description = info["description"]
    if not description or not description.startswith(PRODUCT_NAME + " "):
        problems.append(f"FileDescription {description!r} does not start with the product name")
    if info["size"] > MAX_SIZE:
        problems.append(f"{info['size']} bytes, more than {MAX_SIZE}")
    return problems


def describe(data):
    info = read(data)
    if info is None:
        return "not a PE image"
    flags = [name for bit, name in DLL_FLAGS if info["dll_flags"] & bit]
    if info["stack_protector"]:
        flags.append("stack protector")
    return (f"subsystem {'GUI' if info['subsystem'] == SUBSYSTEM_WINDOWS_GUI else info['subsystem']} "
            f"{info['subsystem_version'][0]}.{info['subsystem_version'][1]}, "
            f"OS {info['os_version'][0]}.{info['os_version'][1]}; {', '.join(flags)}; "
            f"FileDescription \"{info['description']}\"; {info['size']} bytes ({info['size'] / 1024:.0f} KiB)")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    print(f"{sys.argv[1]}: {describe(data)}")
    for problem in check(data):
        print(f"  lacks: {problem}")


if __name__ == "__main__":
    main()
