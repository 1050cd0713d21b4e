#!/usr/bin/python3
"""What makes up the executable: its sections, and its code and data grouped by
where they come from.

    exe_contributors.py EXE OUT_TXT [LINK_MAP]    (prints exe_stripped_bytes=N)

With the link map, every input section the link kept counts with its exact
size under the archive it came from (the shipped image is stripped, so it has
no symbols). Without it, each symbol of an unstripped image counts as the
distance to the next symbol of its section (PE symbols carry no size).
"""
import os
import re
import subprocess
import sys
import tempfile

TOOLS = "x86_64-w64-mingw32-"

GROUPS = (
    ("name demangler (verbose terminate handler)", re.compile(r"^(d_|cplus_demangle|__cxa_demangle|__gcclibcxx_demangler)")),
    ("printf engine", re.compile(r"pformat|printf|__mingw_(w)?sprintf|dtoa|gdtoa|__Bfree|__Balloc|__mult|__pow5")),
    ("thread runtime", re.compile(r"pthread|__w?pthread|_pthread|sched_|sem_|mutex_")),
    ("GUID library", re.compile(r"^(IID_|CLSID_|GUID_|LIBID_|DIID_|FOLDERID_|CATID_)")),
    ("C++ runtime", re.compile(r"^(std::|__gnu_cxx|__cxxabiv1|__cxa_|operator new|operator delete|typeinfo|vtable for std|__gxx|_Unwind|__gcc_|__deregister|__register|__emutls)")),
    ("C runtime and start-up", re.compile(r"^(__mingw|_pei386|__security|__crt|_crt|mingw_|__dyn_tls|_gnu_exception|__acrt|_tls|__tmainCRT|WinMainCRT|mainCRT|atexit|_onexit|_amsg|__report|_matherr|__C_specific|_FindPE|_IsNonwritable|_GetPEImage|_ValidateImage)")),
    ("the program", re.compile(r"(App|Overlay|Renderer|Taskbar|Reader|Scanner|Layout|Indicator|Report|Diag|Autostart|Settings|Uninstall|Menu|Message|Uia|Automation|Snapshot|Monitor|Foreground|Refresh|ErrorBox|Run|Plate|Scene|TextFormat|Tray|Element|Cached|ZOrder|Program|Command|Language|Label|Theme|Registry|Folder|Shortcut|wWinMain)")),
)


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


# Archives of the link, by the part of the image they make.
ORIGINS = (
    ("the program", re.compile(r"(^|/)(libkestrola_core|objects)\.a\(")),
    ("C++ runtime", re.compile(r"libstdc\+\+|libsupc\+\+")),
    ("GCC support (unwinding, arithmetic helpers)", re.compile(r"libgcc")),
    ("stack protector", re.compile(r"libssp")),
    ("GUID library", re.compile(r"libuuid")),
    ("C runtime and start-up", re.compile(r"libmingw|crt[0-9a-z_]*\.o|libmsvcrt|libucrt")),
    ("import stubs and tables", re.compile(r"lib[a-z0-9_]+\.a\(")),
)
KEPT_KINDS = (".text", ".rdata", ".data", ".bss", ".pdata", ".xdata", ".CRT", ".tls", ".idata", ".rsrc")


def map_input_sections(path):
    """(size, kind, name, origin) of every input section the link placed."""
    found = []
    pending = None
    in_map = False
    entry = re.compile(r"^ (\.[A-Za-z]+)(\$\S*)?(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$")
    numbers = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            m = entry.match(line)
            if m:
                pending = (m.group(1), (m.group(2) or "")[1:])
                if m.group(3) is None:
                    continue
                address, size, origin = m.group(3), m.group(4), m.group(5)
            else:
                m = numbers.match(line)
                if not (m and pending):
                    pending = None
                    continue
                address, size, origin = m.group(1), m.group(2), m.group(3)
            kind, name = pending
            pending = None
            if int(address, 16) and int(size, 16) and kind in KEPT_KINDS:
                found.append((int(size, 16), kind, name, origin.strip()))
    return found


def demangle(names):
    text = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                          check=False).stdout
    lines = text.split("\n")
    return lines if len(lines) >= len(names) else names


def from_map(path):
    sizes = {}
    named = []
    for size, kind, name, origin in map_input_sections(path):
        group = next((g for g, rx in ORIGINS if rx.search(origin)), "other")
        sizes[group] = sizes.get(group, 0) + size
        if kind == ".text":
            named.append((size, name or os.path.basename(origin)))
    named.sort(reverse=True)
    named = named[:12]
    return sizes, list(zip([size for size, _ in named], demangle([name for _, name in named])))


def main():
    exe, out = sys.argv[1], sys.argv[2]
    link_map = sys.argv[3] if len(sys.argv) > 3 and os.path.exists(sys.argv[3]) else None
    with tempfile.TemporaryDirectory() as tmp:
        stripped = os.path.join(tmp, "stripped.exe")
        subprocess.run([TOOLS + "strip", "-o", stripped, exe], check=False)
        stripped_bytes = os.path.getsize(stripped) if os.path.exists(stripped) else 0
    print(f"exe_stripped_bytes={stripped_bytes}")

    sections = []
    for line in run(TOOLS + "objdump", "-h", exe).splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].isdigit() and parts[1].startswith(".") and not parts[1].startswith(".debug"):
            sections.append((parts[1], int(parts[2], 16)))

    if link_map:
        sizes, largest = from_map(link_map)
    else:
        sizes, largest = from_symbols(exe)

    with open(out, "w", encoding="utf-8") as f:
        f.write(f"stripped file: {stripped_bytes}\n")
        for name, size in sections:
            f.write(f"section {name:<10} {size:>9}\n")
        for group, size in sorted(sizes.items(), key=lambda item: -item[1]):
            f.write(f"{group:<45} {size:>9}\n")
        f.write("largest functions:\n" if link_map else "largest symbols:\n")
        for size, name in largest:
            f.write(f"  {size:>8}  {name[:100]}\n")


def from_symbols(exe):
    symbols = []
    for line in run(TOOLS + "nm", "-n", "-C", exe).splitlines():
        m = re.match(r"^([0-9a-f]+) ([A-Za-z]) (.*)$", line)
        if m and m.group(2) in "TtDdRrBb" and not m.group(3).startswith((".", "__rt_psrelocs")):
            symbols.append((int(m.group(1), 16), m.group(2).lower(), m.group(3)))
    sizes = {}
    named = []
    for (addr, kind, name), nxt in zip(symbols, symbols[1:]):
        size = nxt[0] - addr
        if size <= 0 or size > 1 << 20 or nxt[1] != kind:
            continue
        group = next((g for g, rx in GROUPS if rx.search(name)), "other")
        sizes[group] = sizes.get(group, 0) + size
        named.append((size, name))
    return sizes, sorted(named, reverse=True)[:12]


if __name__ == "__main__":
    main()
