"""Reads a diagnostics report line by line into a Report: every line is
matched against the report's fixed shapes (report_shapes); one that matches
none, or stands where its kind cannot be used, is named and skipped."""

from typing import List, Optional

from report_shapes import (
    ACTIVE_HEADINGS, ACTIVE_LINE, END_LINES, MORE_OVERLAYS_LINE, OVERLAY_LINE, OVERLAYS_HEADINGS, PROGRAM_HEADINGS,
    PROGRAM_LINE, CHILD_LINE, CONTROL_TYPES, ELEMENT_GREEDY, ELEMENT_LAZY, KEY_VALUE, LAYOUT_HEADINGS,
    LAYOUT_LINE, MAX_ELEMENT_LINE, NO_AUTOMATION_LINES, NO_ELEMENT_LINES, NO_WINDOW_LINES, SECTION_ENDED_LINES,
    SYSTEM_LINE, TASKBAR_LINE, TITLES, UI_LANGUAGE_LINE, UIA_HEADINGS, WIN32_HEADINGS, Element, Layout, Rect, Report,
    Taskbar)


def decode_lines(data: bytes, report: Report) -> List[Optional[str]]:
    """The file's lines without their line ends; None for a line that cannot be
    read. UTF-8 as the program writes it, or UTF-16 with a byte-order mark as
    an editor re-saves it ("Unicode"); any run of CRs before an LF ends the
    line. A last line without its line end is the cut part of a cut file: it is
    left out and the report says so."""
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        encoding = "utf-16-le" if data.startswith(b"\xff\xfe") else "utf-16-be"
        try:
            data = data[2:].decode(encoding).encode("utf-8", "surrogatepass")
        except UnicodeDecodeError:
            report.skipped.append(f"the file starts as {encoding.upper()} but is not: nothing read")
            return []
    elif data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    raws = data.split(b"\n")
    if raws and raws[-1] == b"":
        raws.pop()  # the line end of the last line
    elif raws:
        report.cut_mid_line = True
        raws.pop()
    report.line_count = len(raws)
    lines: List[Optional[str]] = []
    unreadable = []
    for number, raw in enumerate(raws, start=1):
        try:
            lines.append(raw.rstrip(b"\r").decode("utf-8"))
        except UnicodeDecodeError:
            unreadable.append(number)
            lines.append(None)
    if len(unreadable) == 1:
        report.skipped.append(f"line {unreadable[0]}: not UTF-8, skipped")
    elif unreadable:
        shown = ", ".join(map(str, unreadable[:5])) + (", ..." if len(unreadable) > 5 else "")
        report.skipped.append(f"{len(unreadable)} lines are not UTF-8 (lines {shown}): the file was saved in "
                              f"another encoding; those lines are skipped")
    return lines


def control_type_id(name: str) -> Optional[int]:
    return 50000 + CONTROL_TYPES.index(name) if name in CONTROL_TYPES else None


def parse_element(text: str, number: int, report: Report) -> Optional[Element]:
    if len(text) > MAX_ELEMENT_LINE:
        return None
    greedy = ELEMENT_GREEDY.match(text)
    if not greedy:
        return None
    lazy = ELEMENT_LAZY.match(text)
    if lazy and lazy.groupdict() != greedy.groupdict():
        report.notes.append(f"line {number}: quotation marks inside its strings let its fields be read in more "
                            f"than one way; read with the longest class name and name")
    m = greedy
    indent = len(m.group("indent"))
    if indent % 2:
        return None
    type_name = m.group("type")
    control_type = control_type_id(type_name)
    if control_type is None and type_name != "?":
        return None
    rect = Rect.from_report(m.group(7), m.group(8), m.group(9), m.group(10))
    if not rect.fits_32_bits():
        return None
    element = Element(number, indent // 2 - 1, control_type, m.group("cls"), m.group("name"), m.group("id"),
                      m.group("fw"), rect, m.group("off") is not None)
    if m.group("seg") is not None:
        element.has_text = True
        element.font = m.group("font")
        element.size = m.group("size")
        if m.group("weight") is not None:
            element.weight = int(m.group("weight"))
            if not -2**31 <= element.weight < 2**31:
                return None
        if m.group("color") is not None:
            element.color = int(m.group("color"), 16)
        element.text = m.group("text")
    return element


def parse_report(data: bytes) -> Report:
    report = Report()
    section = None  # "system", "active", "layouts", "win32", "uia"
    taskbar: Optional[Taskbar] = None
    for number, text in enumerate(decode_lines(data, report), start=1):
        if text is None:
            continue

        def skip(reason: str) -> None:
            report.skipped.append(f"line {number}: {reason}, skipped")

        if text == "":
            if taskbar is not None and section in ("taskbar", "win32", "uia"):
                taskbar.closed = True
                section = None
            continue
        if text in END_LINES:
            report.ended = True
            section = None
            continue
        if text in PROGRAM_HEADINGS or text in OVERLAYS_HEADINGS:
            section = "program"
            continue
        if section == "program":
            m = OVERLAY_LINE.match(text)
            if m:
                report.overlays.append({"line": number, "rect": Rect.from_report(*m.group(2, 3, 4, 5)),
                                        "visible": m.group(6) == "1", "taskbar": m.group(7), "zorder": m.group(8)})
                continue
            if PROGRAM_LINE.match(text) or text in NO_WINDOW_LINES or MORE_OVERLAYS_LINE.match(text):
                continue
        if text in TITLES:
            section = "system"
            continue
        if text in ACTIVE_HEADINGS:
            section = "active"
            continue
        if text in LAYOUT_HEADINGS:
            section = "layouts"
            continue
        if text in NO_AUTOMATION_LINES:
            report.automation_unavailable = True
            section = None
            continue
        m = TASKBAR_LINE.match(text)
        if m:
            rect = Rect.from_report(*m.group(3, 4, 5, 6))
            monitor = Rect.from_report(*m.group(8, 9, 10, 11))
            if not rect.fits_32_bits() or not monitor.fits_32_bits():
                skip("a rectangle beyond 32 bits")
                taskbar, section = None, None
                continue
            taskbar = Taskbar(number, m.group(1), m.group(2), rect, int(m.group(7)), monitor,
                              m.group(12) is not None, m.group(13) == "1")
            report.taskbars.append(taskbar)
            section = "taskbar"
            continue
        if text in WIN32_HEADINGS:
            section = "win32" if taskbar else None
            if not taskbar:
                skip("a Win32 window heading outside a taskbar section")
            continue
        if text in UIA_HEADINGS:
            section = "uia" if taskbar else None
            if not taskbar:
                skip("a UI Automation heading outside a taskbar section")
            continue

        if section == "system" and SYSTEM_LINE.match(text):
            ui = UI_LANGUAGE_LINE.match(text)
            if ui:
                report.ui_locale = ui.group(1)
            elif not text.startswith("Windows:"):
                report.values.update(KEY_VALUE.findall(text))
            continue
        # A heading in a wording this reader does not know costs only that
        # line: the lines below it are known by their shapes.
        before_taskbars = taskbar is None
        in_taskbar = section in ("taskbar", "win32", "uia") and taskbar is not None
        if section == "active" or before_taskbars:
            if section == "active" and text in NO_WINDOW_LINES:
                report.foreground = None
                continue
            m = ACTIVE_LINE.match(text)
            if m:
                rect = Rect.from_report(*m.group(3, 4, 5, 6))
                if rect.fits_32_bits():
                    report.foreground = {"line": number, "program": m.group(1), "class": m.group(2),
                                         "rect": rect, "maximized": m.group(11) is not None}
                    continue
        if section == "layouts" or before_taskbars:
            m = LAYOUT_LINE.match(text)
            if m:
                handle = int(m.group(2), 16)
                if handle < 2**64:
                    report.layouts.append(Layout(handle, m.group(1) == "* ", m.group(3)))
                    continue
        if in_taskbar and section != "uia" and CHILD_LINE.match(text):
            taskbar.children.append((number, text.strip()))
            continue
        if in_taskbar:
            if text in NO_ELEMENT_LINES:
                taskbar.element_missing = True
                continue
            if text in SECTION_ENDED_LINES:
                report.notes.append(f"line {number}: the reporting program ended this taskbar's element tree early "
                                    f"({SECTION_ENDED_LINES[text]}); only the elements above it are replayed")
                continue
            if len(text) > MAX_ELEMENT_LINE:
                skip(f"longer than {MAX_ELEMENT_LINE} characters")
                continue
            element = parse_element(text, number, report)
            if element is not None:
                if element.depth == 0:
                    if taskbar.root is not None or taskbar.elements:
                        skip("a second element at the taskbar's own depth")
                    else:
                        taskbar.root = element
                    continue
                previous = taskbar.elements[-1].depth if taskbar.elements else 0
                if element.depth > previous + 1:
                    report.notes.append(f"line {number}: indented {element.depth - previous} levels below the line "
                                        f"above; put under the nearest element above")
                taskbar.elements.append(element)
                continue
        skip("not understood" if section is not None else "not in a section of the report")
    return report
