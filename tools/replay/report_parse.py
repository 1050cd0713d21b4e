"""Reads a diagnostics report line by line into a Report: every line is
matched against the report's fixed shapes (report_shapes); one that matches
none, or stands where its kind cannot be used, is named and skipped."""

from typing import List, Optional

from report_shapes import (
    ACTIVE_HEADINGS, ACTIVE_LINE, ELEMENT_SEPARATORS, END_LINES, KEY_NAME, LAYOUT_FIELDS, LAYOUT_START, MAX_ELEMENTS,
    MAX_LINE, MAX_TASKBARS,
    MAX_QUOTES, MAX_SEPARATORS, MORE_OVERLAYS_LINE, NEVER_PLACED_LINE, OVERLAY_LINE, OVERLAYS_HEADINGS,
    PROGRAM_HEADINGS, PROGRAM_LINE, CHILD_LINE, CONTROL_TYPES, ELEMENT_GREEDY, ELEMENT_LAZY, LAYOUT_HEADINGS,
    NO_AUTOMATION_LINES, NO_ELEMENT_LINES, NO_WINDOW_LINES, PRIMARY_CLASS, SECTION_ENDED_LINES, SHOWN_BREAKS,
    SYSTEM_LINE, TASKBAR_LINE, TITLES, UI_LANGUAGE_LINE, UIA_HEADINGS, WIN32_HEADINGS, Element, Layout, Rect, Report, Taskbar)


def utf16_without_mark(data: bytes) -> Optional[str]:
    """The byte order of a UTF-16 file without its byte-order mark, told by
    the NUL bytes that ASCII characters leave on one side; None for others."""
    head = data[:512]
    if len(head) < 8:
        return None
    even, odd = head[0::2].count(0), head[1::2].count(0)
    if odd > len(head) // 4 and even == 0:
        return "utf-16-le"
    if even > len(head) // 4 and odd == 0:
        return "utf-16-be"
    return None


def listed(numbers: List[int]) -> str:
    return ", ".join(map(str, numbers[:5])) + (", ..." if len(numbers) > 5 else "")


def decode_lines(data: bytes, report: Report) -> List[Optional[str]]:
    """The file's lines without their line ends; None for a line that cannot be
    read. UTF-8 as the program writes it, or UTF-16 as an editor re-saves it
    ("Unicode", with or without its byte-order mark); any run of CRs before an
    LF ends the line, and a file without any LF has its lines ended by CRs. A
    last line without its line end is the cut part of a cut file (left out,
    and the report says so), unless it is the end line, which only lost its
    line end (as in a report pasted into a text box)."""
    encoding = None
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        encoding = "utf-16-le" if data.startswith(b"\xff\xfe") else "utf-16-be"
        data = data[2:]
    elif data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    else:
        encoding = utf16_without_mark(data)
        if encoding:
            report.encoding = f"{encoding.upper()} without a byte-order mark"
    if encoding:
        odd = len(data) % 2 == 1
        if odd:
            data = data[:-1]  # cut inside a character: read up to the cut
        try:
            data = data.decode(encoding, "surrogatepass").encode("utf-8", "surrogatepass")
        except UnicodeDecodeError:
            report.skipped.append(f"the file starts as {encoding.upper()} but is not: nothing read")
            return []
        if odd and data.endswith(b"\n"):
            data += b"?"  # the cut fell just after a line end: the line after it is cut
    if b"\n" not in data and b"\r" in data:
        report.encoding = "with CR-only line ends"
        data = data.replace(b"\r", b"\n")
    raws = data.split(b"\n")
    if raws and raws[-1] == b"":
        raws.pop()  # the line end of the last line
    elif raws and raws[-1].rstrip(b"\r").decode("utf-8", "replace") not in END_LINES:
        report.cut_mid_line = True
        raws.pop()
    report.line_count = len(raws)
    lines: List[Optional[str]] = []
    too_long = []
    for number, raw in enumerate(raws, start=1):
        raw = raw.rstrip(b"\r")
        if len(raw) > 4 * MAX_LINE:
            too_long.append(number)
            lines.append(None)
            continue
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            report.not_utf8.append(number)
            lines.append(None)
            continue
        if len(text) > MAX_LINE:
            too_long.append(number)
            lines.append(None)
        else:
            lines.append(text)
    unreadable = report.not_utf8
    if len(unreadable) == 1:
        report.skipped.append(f"line {unreadable[0]}: not UTF-8, skipped")
    elif unreadable:
        report.encoding = report.encoding or "in a single-byte code page (Notepad's \"ANSI\")"
        report.skipped.append(f"{len(unreadable)} lines are not UTF-8 (lines {listed(unreadable)}): the file was "
                              f"saved in another encoding; those lines are skipped")
    if len(too_long) == 1:
        report.skipped.append(f"line {too_long[0]}: longer than {MAX_LINE} characters, skipped")
    elif too_long:
        report.skipped.append(f"{len(too_long)} lines are longer than {MAX_LINE} characters (lines "
                              f"{listed(too_long)}): skipped")
    return lines


def key_values(text: str) -> dict:
    """NAME=VALUE words of a settings line."""
    values = {}
    for word in text.split(" "):
        key, equals, value = word.partition("=")
        if equals and KEY_NAME.match(key):
            values[key] = value
    return values


def layout_locale(text: str) -> Optional[tuple]:
    """(active, handle, locale) of a layout line, its fields found in their
    order one after the other; None when it is not one."""
    m = LAYOUT_START.match(text)
    if not m:
        return None
    at = m.end()
    for name in LAYOUT_FIELDS:
        at = text.find(name, at)
        if at < 0:
            return None
        at += len(name)
    return m.group(1) == "* ", int(m.group(2), 16), m.group(3)


def header_like(text: str) -> bool:
    """A line that stands where a taskbar header stands, whatever its fields."""
    return text.startswith("== ") and text.endswith(" ==") and ("Shell_" in text or " dpi=" in text)


def control_type_id(name: str) -> Optional[int]:
    return 50000 + CONTROL_TYPES.index(name) if name in CONTROL_TYPES else None


def parse_element(text: str, number: int, report: Report) -> Optional[Element]:
    if text.count('"') > MAX_QUOTES or any(text.count(s) > MAX_SEPARATORS for s in ELEMENT_SEPARATORS):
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
    name = m.group("name").translate(SHOWN_BREAKS)
    element = Element(number, indent // 2 - 1, control_type, m.group("cls"), name, m.group("id"), m.group("fw"), rect,
                      m.group("off") is not None)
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
        text = m.group("text")
        element.text = None if text is None else text.translate(SHOWN_BREAKS)
    return element


def overlay_of(text: str, number: int) -> Optional[dict]:
    """An overlay window line of the program section, in its old form or its
    new one; None when it is not one."""
    m = OVERLAY_LINE.match(text)
    if m:
        old = m.group(6) is not None
        return {"line": number, "rect": Rect.from_report(*m.group(2, 3, 4, 5)),
                "shown": (m.group(6) if old else m.group(7)) == "1", "cloaked": not old and m.group(8) == "1",
                "taskbar": None if m.group(9) == "\u2014" else m.group(9),
                "zorder": None if m.group(10) == "\u2014" else m.group(10)}
    m = NEVER_PLACED_LINE.match(text)
    if m:
        return {"line": number, "rect": None, "shown": m.group(2) == "1", "cloaked": m.group(3) == "1",
                "taskbar": None, "zorder": None}
    return None


def parse_report(data: bytes) -> Report:
    report = Report()
    section = None  # "system", "active", "layouts", "taskbar", "win32", "uia", "lost", "program", "overlays"
    taskbar: Optional[Taskbar] = None
    lost_header, lost_lines = 0, 0  # a taskbar header that cannot be read, and the lines under it
    title_seen = False
    beyond_sections = 0  # taskbar sections past the ones the test desktop sets up

    def end_lost_section() -> None:
        nonlocal lost_header
        if lost_header:
            report.notes.append(f"line {lost_header}: a taskbar header that cannot be read; the {lost_lines} lines "
                                f"of its section are not replayed")
            lost_header = 0

    for number, text in enumerate(decode_lines(data, report), start=1):
        if text is None:
            if section == "lost":
                lost_lines += 1
            elif taskbar is not None and section in ("taskbar", "win32", "uia"):
                taskbar.unread.append(number)
            elif taskbar is None:
                report.lost_before_taskbars.append(number)
            continue

        def skip(reason: str) -> None:
            report.skipped.append(f"line {number}: {reason}, skipped")

        if text in TITLES:
            if title_seen:
                report.second_report_line = number
                report.line_count = number - 1
                report.cut_mid_line = False
                break
            title_seen = True
        if text == "":
            if section in ("system", "active", "layouts"):
                section = None
            if section == "lost":
                end_lost_section()
            if section in ("lost", "beyond"):
                section = None
            if taskbar is not None and section in ("taskbar", "win32", "uia"):
                taskbar.closed = True
                section = None
            if section == "overlays":
                report.overlays_listed = True
                section = None
            continue
        if section in ("lost", "beyond") and not header_like(text) and text not in PROGRAM_HEADINGS and \
                text not in END_LINES:
            lost_lines += section == "lost"
            continue
        if text in END_LINES:
            report.ended = True
            section = None
            continue
        if text in PROGRAM_HEADINGS:
            section = "program"
            report.program_section = True
            continue
        if text in OVERLAYS_HEADINGS:
            section = "overlays"
            report.program_section = True
            report.overlays_listed = False
            continue
        if section == "program" and PROGRAM_LINE.match(text):
            if text.startswith(("Экземпляр:", "Instance:")):
                report.instance_running = text.endswith((" запущен", " running")) and " не " not in text and \
                    " not " not in text
            continue
        if section == "overlays":
            overlay = overlay_of(text, number)
            if overlay:
                report.overlays.append(overlay)
                continue
            more = MORE_OVERLAYS_LINE.match(text)
            if more:
                report.overlays_not_listed = int(more.group(1))
                continue
            if text in NO_WINDOW_LINES:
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
        if m or header_like(text):
            end_lost_section()
            rect = Rect.from_report(*m.group(3, 4, 5, 6)) if m else None
            monitor = Rect.from_report(*m.group(8, 9, 10, 11)) if m else None
            if not m or not rect.fits_32_bits() or not monitor.fits_32_bits() or "\x00" in m.group(1):
                # Its elements belong to no taskbar that can be named: they
                # are not put under the taskbar before it.
                if PRIMARY_CLASS + " " in text or text.startswith("== Shell_TrayWnd"):
                    report.primary_lost = True
                taskbar, section = None, "lost"
                lost_header, lost_lines = number, 0
                continue
            if len(report.taskbars) >= MAX_TASKBARS:
                beyond_sections += 1
                taskbar, section = None, "beyond"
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
                report.values.update(key_values(text))
            continue
        # A heading in a wording this reader does not know costs only that
        # line: the lines below it are known by their shapes.
        before_taskbars = taskbar is None and not report.taskbars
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
            layout = layout_locale(text)
            if layout:
                active, handle, locale = layout
                if handle < 2**64:
                    report.layouts.append(Layout(handle, active, locale))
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
            if text.count('"') > MAX_QUOTES or any(text.count(s) > MAX_SEPARATORS for s in ELEMENT_SEPARATORS):
                taskbar.unread.append(number)
                skip("too many quotation marks to tell its fields apart")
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
                if len(taskbar.elements) + 1 >= MAX_ELEMENTS:
                    taskbar.beyond_budget += 1
                    continue
                taskbar.elements.append(element)
                continue
        skip("not understood" if section is not None else "not in a section of the report")
    end_lost_section()
    if beyond_sections:
        report.notes.append(f"the report holds {beyond_sections} more taskbar sections than the test desktop sets up "
                            f"({MAX_TASKBARS}); they are not replayed")
    for t in report.taskbars:
        if t.beyond_budget:
            report.notes.append(f"line {t.line}: more elements than the program writes for one taskbar "
                                f"({MAX_ELEMENTS}); the {t.beyond_budget} after them are not replayed")
    if section in ("system", "active", "layouts") and not report.ended:
        report.open_section = section
    return report
