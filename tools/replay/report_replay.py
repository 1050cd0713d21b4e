"""Turns a diagnostics report (the program's --dump file) into a test desktop.

The report is read line by line as the program writes it: UTF-8, CR LF (a
lone LF is accepted too), its headings in Russian or in English. Nothing in
the file is executed or evaluated: every line is matched against the fixed
shapes of the report, and every string taken from it reaches the scenario as
a quoted, escaped literal. A line that matches no shape, or that stands where
its kind cannot be used, is named with its number and skipped.

Outputs (see write_outputs):
  scenario.txt  fake-shell scenario: monitor lines, taskbars, element trees
  desktop.txt   what the replay runner sets up besides the shell; plain words
                and numbers, strings quoted like the scenario's
  monitors.txt  one "LEFT TOP RIGHT BOTTOM primary|secondary" line per monitor,
                digits only, for the script that splits the X screen
  notes.txt     what the test desktop cannot reproduce, one item a line
"""
import os
import re
import sys
from dataclasses import dataclass
from typing import List, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from report_parse import parse_report  # noqa: E402
from report_shapes import (  # noqa: E402
    ELLIPSIS, LOCALE_NAME, MAX_REPORT_TEXT, PRIMARY_CLASS, SAFE_CLASS, SECONDARY_CLASS, TASKBAR_VALUES, THEME_VALUES,
    Element, Report, Taskbar)


def quote(text: str) -> str:
    """A scenario string literal: quotation marks, backslashes and every
    character outside printable ASCII as escapes, so that nothing in it can
    end the string, the word or the line."""
    out = ['"']
    units = text.encode("utf-16-le", "surrogatepass")
    for i in range(0, len(units), 2):
        value = units[i] | units[i + 1] << 8
        if value == 0x22:
            out.append('\\"')
        elif value == 0x5C:
            out.append("\\\\")
        elif 0x20 <= value <= 0x7E:
            out.append(chr(value))
        else:
            out.append(f"\\u{value:04X}")
    out.append('"')
    return "".join(out)


@dataclass
class Replay:
    scenario: str
    desktop: str
    monitors: str
    notes: List[str]
    skipped: List[str]


def monitors_of(report: Report, notes: List[str]) -> List[tuple]:
    """(rect, primary, dpi) per distinct monitor, the primary first."""
    found = []
    for taskbar in report.taskbars:
        for i, (rect, primary, dpis) in enumerate(found):
            if rect == taskbar.monitor:
                dpis.add(taskbar.dpi)
                found[i] = (rect, primary or taskbar.primary_monitor, dpis)
                break
        else:
            found.append((taskbar.monitor, taskbar.primary_monitor, {taskbar.dpi}))
    usable = []
    for rect, primary, dpis in found:
        if rect.right <= rect.left or rect.bottom <= rect.top:
            notes.append(f"monitor {rect.report()}: empty, not set up")
            continue
        if any(not (rect.right <= o.left or o.right <= rect.left or rect.bottom <= o.top or o.bottom <= rect.top)
               for o, _, _ in usable):
            notes.append(f"monitor {rect.report()}: overlaps another monitor of the report, not set up")
            continue
        usable.append((rect, primary, dpis))
    primaries = [m for m in usable if m[1]]
    if len(primaries) != 1:
        at_origin = [m for m in usable if m[0].left == 0 and m[0].top == 0]
        chosen = (primaries or at_origin or usable[:1])
        if usable:
            notes.append(f"the report marks {len(primaries)} monitors primary; {chosen[0][0].report()} is made "
                         f"the primary one")
        primaries = chosen[:1]
    if primaries:
        usable.remove(primaries[0])
        usable.insert(0, (primaries[0][0], True, primaries[0][2]))
        usable[1:] = [(r, False, d) for r, _, d in usable[1:]]
        if primaries[0][0].left != 0 or primaries[0][0].top != 0:
            notes.append(f"the primary monitor {primaries[0][0].report()} is not at the origin as on Windows; the "
                         f"test desktop puts the primary monitor there")
    return usable


def element_scenario(element: Element, notes: List[str]) -> str:
    words = ["element"]
    if element.control_type is None:
        notes.append(f"line {element.line}: control type \"?\" (an id the report does not name): replayed as 0")
        words.append("type=0")
    else:
        words.append(f"type={element.control_type}")
    words += [f"class={quote(element.class_name)}", f"name={quote(element.name)}",
              f"id={quote(element.automation_id)}", f"fw={quote(element.framework)}",
              f"rect={element.rect.scenario()}"]
    if element.offscreen:
        words.append("offscreen")
    if len(element.name) == MAX_REPORT_TEXT + 1 and element.name.endswith(ELLIPSIS):
        notes.append(f"line {element.line}: the report cut the name at {MAX_REPORT_TEXT} characters; replayed cut")
    if element.has_text:
        words.append("text")
        if element.font is not None:
            words.append(f"font={quote(element.font)}")
        if element.size is not None:
            words.append(f"size={element.size}")
        if element.weight is not None:
            words.append(f"weight={element.weight}")
        if element.color is not None:
            words.append(f"color=0x{element.color:08X}")
        if element.text is None:
            notes.append(f"line {element.line}: the text could not be read on the reporting system; the test "
                         f"desktop's text pattern gives the name")
        elif element.text != element.name[:64] and element.text != element.name:
            notes.append(f"line {element.line}: the document text {quote(element.text)} differs from the name; the "
                         f"test desktop's text pattern gives the name")
    return "  " * element.depth + " ".join(words)


def cut_note(report: Report) -> Optional[str]:
    """Why the report is not whole, or None: every report the program finishes
    ends with its end line, and every section with a blank line."""
    open_sections = [t for t in report.taskbars if not t.closed]
    if report.ended and not open_sections and not report.cut_mid_line:
        return None
    if report.cut_mid_line:
        reason = f"line {report.line_count + 1} stops in the middle"
    elif open_sections:
        reason = f"the taskbar section of line {open_sections[-1].line} has no closing blank line"
    else:
        reason = "the end line is missing"
    return (f"the report is cut after line {report.line_count} ({reason}): overlays of a taskbar whose section is "
            f"cut, or of every taskbar when the primary one is, are not reproduced; taskbars after the cut are not "
            f"in the report")


def differing_root_fields(taskbar: Taskbar, root: Element) -> List[str]:
    """The fields in which a taskbar's own element differs from the one the
    test desktop serves (a pane of the window's class, Win32, the window's
    rectangle, offscreen when hidden)."""
    expected = (("control type", 50033, root.control_type), ("class", taskbar.class_name, root.class_name),
                ("automation id", "", root.automation_id), ("framework", "Win32", root.framework),
                ("rectangle", taskbar.rect.report(), root.rect.report()),
                ("offscreen", not taskbar.visible, root.offscreen))
    return [name for name, want, got in expected if want != got]


def convert(data: bytes) -> Replay:
    report = parse_report(data)
    notes: List[str] = []
    cut = cut_note(report)
    if cut:
        notes.append(cut)
    primary_cut = any(not t.closed and t.class_name == PRIMARY_CLASS for t in report.taskbars)
    notes += report.notes
    monitors = monitors_of(report, notes)
    light = report.values.get("SystemUsesLightTheme") == "1"

    scenario = ["# Replayed from a diagnostics report; every string is a quoted literal."]
    monitor_lines = []
    for rect, primary, dpis in monitors:
        word = " primary" if primary else ""
        scenario.append(f"monitor rect={rect.scenario()}{word} dpi={max(dpis)}")
        monitor_lines.append(f"{rect.left} {rect.top} {rect.right} {rect.bottom} "
                             f"{'primary' if primary else 'secondary'}")
    all_dpis = sorted({t.dpi for t in report.taskbars if t.dpi > 0})
    secondary_dpis = sorted({t.dpi for t in report.taskbars if t.dpi > 0 and t.class_name == SECONDARY_CLASS})
    dpi = (secondary_dpis or all_dpis or [96])[-1]
    if len(all_dpis) > 1:
        notes.append(f"DPI per monitor ({', '.join(map(str, all_dpis))}): Wine gives every window one DPI; the "
                     f"replay runs at {dpi}, so overlays scaled between monitors of different DPI differ")
    if report.automation_unavailable:
        notes.append("UI Automation was unavailable on the reporting system: no element trees in the report")

    names = []
    counts = {"primary": 0, "secondary": 0}
    for taskbar in report.taskbars:
        if taskbar.class_name == PRIMARY_CLASS:
            kind = "primary"
        elif taskbar.class_name == SECONDARY_CLASS:
            kind = "secondary"
        else:
            notes.append(f"line {taskbar.line}: taskbar class {quote(taskbar.class_name)} is not a taskbar's; "
                         f"section not replayed")
            continue
        counts[kind] += 1
        name = f"{kind}{counts[kind]}"
        cut_word = " cut" if cut and (not taskbar.closed or primary_cut) else ""
        dpi_word = f" dpi={taskbar.dpi}" if 0 < taskbar.dpi < 10000 else ""
        names.append(f"taskbar {name} {kind} {taskbar.handle} {taskbar.rect.left} {taskbar.rect.top} "
                     f"{taskbar.rect.right} {taskbar.rect.bottom}{dpi_word}{cut_word}")
        words = [f"taskbar {name} {kind} rect={taskbar.rect.scenario()}"]
        if not taskbar.visible:
            words.append("hidden")
        words.append(f"theme={'light' if light else 'dark'}")
        root = taskbar.root
        if root is not None:
            words.append(f"title={quote(root.name)}")
            differing = differing_root_fields(taskbar, root)
            if differing:
                notes.append(f"line {root.line}: the taskbar's own element differs from the test desktop's in its "
                             f"{', '.join(differing)}; replayed as the test desktop's")
        elif taskbar.elements:
            notes.append(f"line {taskbar.line}: the line of the taskbar's own element is missing; the test "
                         f"desktop serves its own")
        elif taskbar.element_missing:
            notes.append(f"line {taskbar.line}: the reporting system could not get this taskbar's element; the "
                         f"test desktop serves one")
        scenario.append(" ".join(words))
        for element in taskbar.elements:
            scenario.append(element_scenario(element, notes))
        for child in taskbar.children:
            notes.append(f"line {taskbar.line}: Win32 child window not modelled by the test desktop: {child}")

    desktop = [f"dpi {dpi}"]
    for key in THEME_VALUES + TASKBAR_VALUES:
        value = report.values.get(key)
        if value is not None and re.fullmatch(r"\d{1,10}", value) and int(value) < 2**32:
            desktop.append(f"value {key} {value}")
    active = [l for l in report.layouts if l.active]
    locale = None
    if active:
        m = LOCALE_NAME.match(active[0].locale)
        if m:
            locale = f"{m.group(1)}_{m.group(2)}"
        else:
            notes.append(f"active layout {active[0].handle:08X}: locale {quote(active[0].locale)} has no Unix "
                         f"locale; the replay runs in the C locale (English)")
    elif report.layouts:
        notes.append("no installed layout is marked active; the replay runs in the C locale (English)")
    if locale:
        desktop.append(f"locale {locale}")
        if report.ui_locale and report.ui_locale != active[0].locale:
            notes.append(f"interface language {quote(report.ui_locale)} differs from the active layout's language: "
                         f"Wine takes both from one locale; the replay follows the layout")
    for layout in report.layouts:
        desktop.append(f"layout {layout.handle:08X}{' active' if layout.active else ''}")
    if report.foreground:
        fg = report.foreground
        klass = fg["class"]
        if klass.startswith("#"):
            notes.append(f"line {fg['line']}: the foreground window is a system window of class {quote(klass)} "
                         f"(the desktop, a menu, a dialog); no window is put in front")
        elif klass in (PRIMARY_CLASS, SECONDARY_CLASS) or not SAFE_CLASS.match(klass):
            notes.append(f"line {fg['line']}: foreground window class {quote(klass)} cannot be made by the test "
                         f"desktop; a plain window stands in its place")
            klass = ""
        if not klass.startswith("#"):
            desktop.append(f"foreground {fg['rect'].left} {fg['rect'].top} {fg['rect'].right} {fg['rect'].bottom}"
                           f"{' maximized' if fg['maximized'] else ''} class={quote(klass)}")
    desktop += names
    for seen in report.overlays:
        if seen["taskbar"] != "\u2014" and seen["rect"].fits_32_bits():
            r = seen["rect"]
            desktop.append(f"seen {seen['taskbar']} {r.left} {r.top} {r.right} {r.bottom} {int(seen['visible'])}")
    return Replay("\n".join(scenario) + "\n", "\n".join(desktop) + "\n", "\n".join(monitor_lines) + "\n",
                  notes, report.skipped)


def terminal_safe(text: str) -> str:
    """A note for a person's terminal: control characters (ESC sequences
    could rewrite the terminal), line and paragraph separators, direction
    marks and overrides (which could reorder the line) and lone surrogates as
    \\uXXXX; every other letter as it is."""
    out = []
    for c in text:
        v = ord(c)
        if (v < 0x20 or 0x7F <= v <= 0x9F or 0x200B <= v <= 0x200F or 0x2028 <= v <= 0x202E or
                0x2066 <= v <= 0x2069 or 0xD800 <= v <= 0xDFFF or v == 0xFEFF):
            out.append(f"\\u{v:04X}")
        else:
            out.append(c)
    return "".join(out)


def write_outputs(replay: Replay, folder: str) -> None:
    """The three files the desktop is made from, and notes.txt: what cannot
    be reproduced, one note a line, safe for a terminal."""
    import os
    os.makedirs(folder, exist_ok=True)
    for name, text in (("scenario.txt", replay.scenario), ("desktop.txt", replay.desktop),
                       ("monitors.txt", replay.monitors),
                       ("notes.txt", "".join(terminal_safe(line) + "\n" for line in replay.notes))):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def main(argv: List[str]) -> int:
    if len(argv) != 3:
        print(f"usage: report_replay.py REPORT OUT_FOLDER (given {len(argv) - 1} arguments)", file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"replay: cannot read {terminal_safe(argv[1])}: {e.strerror}", file=sys.stderr)
        return 2
    replay = convert(data)
    write_outputs(replay, argv[2])
    for line in replay.skipped:
        print(f"replay: {terminal_safe(line)}")
    if not replay.scenario.count("\ntaskbar "):
        print("replay: the report holds no taskbar section that can be replayed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
