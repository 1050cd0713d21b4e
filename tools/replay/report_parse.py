"""Reads a diagnostics report line by line into a Report: every line is
matched against the report's fixed shapes (report_shapes); one that matches
none, or stands where its kind cannot be used, is named and skipped."""

from typing import List, Optional

from report_shapes import (
    ACTIVE_HEADINGS, ACTIVE_LINE, CHILD_LINE, CONTROL_TYPES, ELEMENT_GREEDY, ELEMENT_LAZY, KEY_VALUE, LAYOUT_HEADINGS,
    LAYOUT_LINE, MAX_ELEMENT_LINE, NO_AUTOMATION_LINES, NO_ELEMENT_LINES, NO_WINDOW_LINES, SECTION_ENDED_LINES,
    SYSTEM_LINE, TASKBAR_LINE, TITLES, UI_LANGUAGE_LINE, UIA_HEADINGS, WIN32_HEADINGS, Element, Layout, Rect, Report,
    Taskbar)


def decode_lines(data: bytes, report: Report) -> List[Optional[str]]:
    """The file's lines without their line ends; None for a line that is not UTF-8."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    lines: List[Optional[str]] = []
    for number, raw in enumerate(data.split(b"\n"), start=1):
        if raw.endswith(b"\r"):
            raw = raw[:-1]
        try:
            lines.append(raw.decode("utf-8"))
        except UnicodeDecodeError:
            report.skipped.append(f"line {number}: not UTF-8, skipped")
            lines.append(None)
    if lines and lines[-1] == "":
        lines.pop()  # the CR LF of the last line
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
            taskbar.children.append(text.strip())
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
