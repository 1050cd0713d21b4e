"""Edits the round trip's report (tests/round_trip.sh) as a user's report may
arrive: by hand, or from a desktop the test desktop cannot make. The report's
desktop has a primary taskbar and two secondaries, a horizontal one at
[960,1020 ...] and a vertical one at [1845,0 ...].

    edit_report.py IN OUT EDIT...
EDIT is one of:
  dpi=PRIMARY,SECONDARY      the taskbars' DPIs
  user=RECT                  the horizontal secondary's overlay as the user had it
  user-hidden                that overlay hidden
  maximized-over-secondary   a maximized foreground window covering the secondaries' monitor
  redact-vertical            the vertical's handle blacked out in its header, its tray button moved to x=1000
  no-tray                    the horizontal's tray buttons left out
  tray-at=X                  the horizontal's first tray button moved to x=X
  hidden-first               a hidden overlay window listed over the horizontal before its own
  vertical-below             the vertical's overlay listed below its taskbar
"""
import re
import sys


def header_handle(lines, left):
    for line in lines:
        m = re.match(r"== Shell_SecondaryTrayWnd (\S+) \[" + left + ",", line)
        if m:
            return m.group(1)
    raise SystemExit(f"edit_report: no secondary taskbar at x={left}")


def overlay_lines_of(lines, handle):
    return [i for i, line in enumerate(lines) if re.match(r"^  \S+ \[.* taskbar=" + handle + " ", line)]


def main(argv):
    with open(argv[1], encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    horizontal, vertical = header_handle(lines, "960"), header_handle(lines, "1845")
    for edit in argv[3:]:
        name, _, value = edit.partition("=")
        if name == "dpi":
            primary, secondary = value.split(",")
            lines = [re.sub(r" dpi=\d+ ", f" dpi={primary} ", line) if line.startswith("== Shell_TrayWnd ") else
                     re.sub(r" dpi=\d+ ", f" dpi={secondary} ", line) if line.startswith("== Shell_Secondary")
                     else line for line in lines]
        elif name == "user":
            for i in overlay_lines_of(lines, horizontal):
                lines[i] = re.sub(r"\[[^]]*\]", value, lines[i], count=1)
        elif name == "user-hidden":
            for i in overlay_lines_of(lines, horizontal):
                lines[i] = re.sub(r" (visible|shown)=1 ", r" \1=0 ", lines[i])
        elif name == "maximized-over-secondary":
            at = next(i for i, line in enumerate(lines)
                      if line.startswith(("== Активное окно", "== Active window")))
            lines[at + 1] = ("  notepad.exe class=Notepad [960,0 960x1080] monitor=[960,0 960x1080] maximized "
                             "hkl=04090409")
        elif name == "redact-vertical":
            lines = [line.replace(vertical, "XXXXXXXX") if line.startswith("== Shell_Secondary") else
                     line.replace("[1845,900 ", "[1000,900 ") for line in lines]
        elif name == "no-tray":
            lines = [line for line in lines
                     if not ("SystemTray.NormalButton" in line and re.search(r"\[(1760|1808),1020 ", line))]
        elif name == "tray-at":
            lines = [line.replace("[1760,1020 ", f"[{value},1020 ") if "SystemTray.NormalButton" in line else line
                     for line in lines]
        elif name == "hidden-first":
            at = overlay_lines_of(lines, horizontal)[0]
            lines.insert(at, re.sub(r"^  \S+ \[[^]]*\] (visible|shown)=1 (.*)zorder=\S+$",
                                    r"  0BADF00D [0,0 1x1] \1=0 \2zorder=above", lines[at]))
        elif name == "vertical-below":
            for i in overlay_lines_of(lines, vertical):
                lines[i] = re.sub(r"zorder=\S+$", "zorder=below", lines[i])
        else:
            raise SystemExit(f"edit_report: unknown edit {edit}")
    with open(argv[2], "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
