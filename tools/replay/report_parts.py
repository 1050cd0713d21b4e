"""The pieces of the replay's desktop and the notes about them: scenario
string literals, the monitors, one element's scenario line, why a report is
not whole, and notes made safe for a terminal."""

from typing import List, Optional

from report_shapes import ELLIPSIS, MAX_REPORT_TEXT, Element, Report, Taskbar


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


def is_cut(report: Report) -> bool:
    """Whether the file stops before the report's end: every report the
    program finishes ends with its end line, and every section with a blank
    line. A report without the end line and without the program's own section
    may be an older version's, which wrote neither: only a section left open
    says it is cut."""
    open_sections = [t for t in report.taskbars if not t.closed]
    if report.cut_mid_line or open_sections or report.open_section:
        return True
    if report.ended:
        return False
    if report.line_count in report.not_utf8:
        return False  # the end line may be there, in another encoding
    return report.program_section


def first_notes(report: Report) -> List[str]:
    """What is to be said before anything else: how the file was read, a
    second report in it, and why the report is not whole."""
    notes = []
    if report.encoding:
        notes.append(f"the file is {report.encoding}, not UTF-8 as the program writes it; read as such")
    if report.second_report_line:
        notes.append(f"the file holds a second report from line {report.second_report_line}; only the first one "
                     f"(lines 1 to {report.second_report_line - 1}) is replayed")
    open_sections = [t for t in report.taskbars if not t.closed]
    if is_cut(report):
        if report.cut_mid_line:
            reason = f"line {report.line_count + 1} stops in the middle"
        elif open_sections:
            reason = f"the taskbar section of line {open_sections[-1].line} has no closing blank line"
        elif report.open_section:
            reason = f"the {report.open_section} section has no closing blank line"
        else:
            reason = "the end line is missing"
        notes.append(f"the report is cut after line {report.line_count} ({reason}): overlays of a taskbar whose "
                     f"section is cut, or of every taskbar when the primary one is, are not reproduced; taskbars "
                     f"after the cut are not in the report")
    elif not report.ended and report.line_count in report.not_utf8:
        notes.append(f"the last line ({report.line_count}) is not UTF-8: whether the report ends whole cannot be "
                     f"told")
    elif not report.ended and report.taskbars:
        notes.append("the report has neither the end line nor the program's own section: an older version's "
                     "report, which wrote neither, or one cut just after a taskbar section; the user's overlays are "
                     "not in it")
    return notes


def differing_root_fields(taskbar: Taskbar, root: Element) -> List[str]:
    """The fields in which a taskbar's own element differs from the one the
    test desktop serves (a pane of the window's class, Win32, the window's
    rectangle, offscreen when hidden)."""
    expected = (("control type", 50033, root.control_type), ("class", taskbar.class_name, root.class_name),
                ("automation id", "", root.automation_id), ("framework", "Win32", root.framework),
                ("rectangle", taskbar.rect.report(), root.rect.report()),
                ("offscreen", not taskbar.visible, root.offscreen))
    return [name for name, want, got in expected if want != got]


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
