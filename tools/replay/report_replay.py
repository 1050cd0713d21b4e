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
from typing import List

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from report_parse import parse_report  # noqa: E402
from report_parts import (  # noqa: E402,F401 (quote and terminal_safe are used through this module too)
    differing_root_fields, element_scenario, first_notes, is_cut, monitors_of, quote, terminal_safe)
from report_shapes import (  # noqa: E402
    LOCALE_NAME, PRIMARY_CLASS, SAFE_CLASS, SECONDARY_CLASS, TASKBAR_VALUES, THEME_VALUES)


@dataclass
class Replay:
    scenario: str
    desktop: str
    monitors: str
    notes: List[str]
    skipped: List[str]


def convert(data: bytes) -> Replay:
    report = parse_report(data)
    notes: List[str] = first_notes(report)
    cut = is_cut(report)
    primary_cut = cut and any(not t.closed and t.class_name == PRIMARY_CLASS for t in report.taskbars)
    # What the primary's section lost decides every overlay: the indicator
    # read from it is drawn on all of them.
    primary_unread = report.primary_lost or any(t.unread for t in report.taskbars if t.class_name == PRIMARY_CLASS)
    for taskbar in report.taskbars:
        if taskbar.unread:
            lost = "every overlay depends on them and is" if taskbar.class_name == PRIMARY_CLASS else \
                "its overlay is"
            notes.append(f"line {taskbar.line}: {len(taskbar.unread)} lines of this taskbar's section could not be "
                         f"read (lines {', '.join(map(str, taskbar.unread[:5]))}"
                         f"{', ...' if len(taskbar.unread) > 5 else ''}); {lost} not reproduced")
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
        if taskbar.unread or primary_unread:
            cut_word += " unread"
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
        for number, child in taskbar.children:
            notes.append(f"line {number}: Win32 child window not modelled by the test desktop: {child}")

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
    desktop += user_overlays(report, cut, notes)
    return Replay("\n".join(scenario) + "\n", "\n".join(desktop) + "\n", "\n".join(monitor_lines) + "\n",
                  notes, report.skipped)


def stood_over_its_taskbar(overlay: dict) -> tuple:
    """Orders a taskbar's overlay windows: the one the user saw first (shown,
    not cloaked, directly above its taskbar), then shown ones, then the rest
    in the report's order."""
    seen = overlay["shown"] and not overlay["cloaked"]
    return (not (seen and overlay["zorder"] == "directly-above"), not seen)


def user_overlays(report, cut: bool, notes: List[str]) -> List[str]:
    """The desktop file's lines for the overlays the report lists: per
    taskbar the one that stood over it, with how many others the report lists
    there, and whether the list says what the user had on a taskbar without
    one."""
    if not report.program_section:
        return ["overlay-list cut"] if cut and report.taskbars else []
    if report.overlays_listed is None or (not report.overlays_listed and not report.ended):
        state = "cut"
    elif report.overlays_not_listed:
        state = f"capped {report.overlays_not_listed}"
        notes.append(f"the report lists {report.overlays_not_listed} more overlay windows than it prints; a taskbar "
                     f"without a listed overlay may have one among them")
    elif report.instance_running is False:
        state = "not-running"
    else:
        state = "whole"
    lines = [f"overlay-list {state}"]
    by_taskbar: dict = {}
    for overlay in report.overlays:
        if overlay["taskbar"] is not None and overlay["rect"] is not None and overlay["rect"].fits_32_bits():
            by_taskbar.setdefault(overlay["taskbar"], []).append(overlay)
    elsewhere = [o for o in report.overlays if o["taskbar"] is None]
    if elsewhere:
        never = sum(o["rect"] is None for o in elsewhere)
        notes.append(f"the report lists {len(elsewhere)} overlay windows over no taskbar ({never} never placed), "
                     f"lines {', '.join(str(o['line']) for o in elsewhere[:5])}{', ...' if len(elsewhere) > 5 else ''}")
    for handle, overlays in by_taskbar.items():
        chosen = sorted(overlays, key=stood_over_its_taskbar)[0]
        r = chosen["rect"]
        words = [f"seen {handle} {r.left} {r.top} {r.right} {r.bottom} {int(chosen['shown'])}"]
        if chosen["cloaked"]:
            words.append("cloaked")
        if chosen["zorder"]:
            words.append(f"zorder={chosen['zorder']}")
        if len(overlays) > 1:
            words.append(f"others={len(overlays) - 1}")
        lines.append(" ".join(words))
    return lines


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
        # Nothing runs: every note is said here, the first ones telling why.
        for note in replay.notes:
            print(f"replay: {terminal_safe(note)}", file=sys.stderr)
        print("replay: the report holds no taskbar section that can be replayed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
