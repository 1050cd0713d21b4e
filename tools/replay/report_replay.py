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

import re
import sys
from dataclasses import dataclass, field
from typing import List, Optional

RECT = r"\[(-?\d+),(-?\d+) (-?\d+)x(-?\d+)\]"
HEX = r"([0-9A-F]{8,16})"

# The report's fixed texts in both languages it may be written in.
TITLES = ("Vornik.Kestrola \u2014 диагностика", "Vornik.Kestrola \u2014 diagnostics")
ACTIVE_HEADINGS = ("== Активное окно ==", "== Active window ==")
LAYOUT_HEADINGS = ("== Раскладки ==", "== Layouts ==")
WIN32_HEADINGS = ("-- Win32-окна --", "-- Win32 windows --")
UIA_HEADINGS = ("-- UI Automation --",)
NO_ELEMENT_LINES = ("  (не удалось получить элемент)", "  (could not get the element)")
# A taskbar's element section the program ended early: its provider did not
# answer in time, or the section had used its share of the report.
SECTION_ENDED_LINES = {
    "  (раздел прерван: UI Automation не ответил вовремя)": "its provider did not answer in time",
    "  (раздел прерван: нет места в отчёте)": "it had used its share of the report",
}
NO_AUTOMATION_LINES = ("UI Automation недоступен", "UI Automation unavailable")
NO_WINDOW_LINES = ("  нет", "  none")

SYSTEM_LINE = re.compile(r"^(Windows|Тема|Theme|Панель задач|Taskbar|Формат|Format|Язык интерфейса|Interface language):( .*)?$")
KEY_VALUE = re.compile(r"(\w+)=(\S*)")
UI_LANGUAGE_LINE = re.compile(r"^(?:Язык интерфейса|Interface language): ?(\S*)$")
ACTIVE_LINE = re.compile(r"^  (.*?) class=(.*) " + RECT + r" monitor=" + RECT + r"( maximized)? hkl=" + HEX + r"$")
LAYOUT_LINE = re.compile(r"^(\* |  )" + HEX + r"  (\S*)  native=(.*)  iso2=(.*)  abbrev=(.*)  display=(.*)$")
TASKBAR_LINE = re.compile(r"^== (.*) " + HEX + r" " + RECT + r" dpi=(\d+) monitor=" + RECT +
                          r"( primary)? visible=([01]) ==$")
CHILD_LINE = re.compile(r"^  " + HEX + r" parent=" + HEX + r" (.*) " + RECT + r"( hidden)?$")
# The text segment: every part optional, in its fixed order.
TEXT_SEGMENT = (r"(?P<seg> font:(?: \"(?P<font>.*?)\")?(?: (?P<size>-?(?:\d+\.\d{6}|nan|inf))pt)?(?: w(?P<weight>-?\d+))?"
                r"(?: color=(?P<color>[0-9A-F]{8}))?(?: text=\"(?P<text>.*)\")?)?")


def element_pattern(string: str) -> "re.Pattern[str]":
    return re.compile(r"^(?P<indent> +)(?P<type>\S+) class=\"(?P<cls>" + string + r")\" name=\"(?P<name>" +
                      string + r")\" id=\"(?P<id>" + string + r")\" fw=(?P<fw>\S*) " + RECT +
                      r"(?P<off> offscreen)?" + TEXT_SEGMENT + r"$")


# Quotation marks inside strings are not escaped in the report: when the two
# readings of a line disagree, its fields cannot be told apart for sure.
ELEMENT_GREEDY = element_pattern(".*")
ELEMENT_LAZY = element_pattern(".*?")

CONTROL_TYPES = [
    "Button", "Calendar", "CheckBox", "ComboBox", "Edit", "Hyperlink", "Image", "ListItem", "List", "Menu",
    "MenuBar", "MenuItem", "ProgressBar", "RadioButton", "ScrollBar", "Slider", "Spinner", "StatusBar", "Tab",
    "TabItem", "Text", "ToolBar", "ToolTip", "Tree", "TreeItem", "Custom", "Group", "Thumb", "DataGrid",
    "DataItem", "Document", "SplitButton", "Window", "Pane", "Header", "HeaderItem", "Table", "TitleBar",
    "Separator", "SemanticZoom", "AppBar"]

PRIMARY_CLASS = "Shell_TrayWnd"
SECONDARY_CLASS = "Shell_SecondaryTrayWnd"
ELLIPSIS = "\u2026"
MAX_REPORT_TEXT = 100
# Strings with unescaped quotation marks make the element pattern backtrack;
# longer lines than any real tree gives are not tried.
MAX_ELEMENT_LINE = 2048
SAFE_CLASS = re.compile(r"^[A-Za-z0-9_.:#-]{1,127}$")
LOCALE_NAME = re.compile(r"^([a-z]{2,3})-([A-Z]{2})$")
THEME_VALUES = ("SystemUsesLightTheme", "AppsUseLightTheme", "ColorPrevalence", "EnableTransparency")
TASKBAR_VALUES = ("TaskbarAl", "TaskbarSi", "TaskbarGlomLevel", "MMTaskbarEnabled", "MMTaskbarMode",
                  "MMTaskbarGlomLevel", "ShowSecondsInSystemClock")


@dataclass
class Rect:
    left: int
    top: int
    right: int
    bottom: int

    @staticmethod
    def from_report(x: str, y: str, w: str, h: str) -> "Rect":
        left, top = int(x), int(y)
        return Rect(left, top, left + int(w), top + int(h))

    def scenario(self) -> str:
        return f"{self.left},{self.top},{self.right},{self.bottom}"

    def report(self) -> str:
        return f"[{self.left},{self.top} {self.right - self.left}x{self.bottom - self.top}]"

    def fits_32_bits(self) -> bool:
        return all(-2**31 <= v < 2**31 for v in (self.left, self.top, self.right, self.bottom))


@dataclass
class Element:
    line: int
    depth: int
    control_type: Optional[int]  # None: "?" in the report
    class_name: str
    name: str
    automation_id: str
    framework: str
    rect: Rect
    offscreen: bool
    has_text: bool = False
    font: Optional[str] = None
    size: Optional[str] = None
    weight: Optional[int] = None
    color: Optional[int] = None
    text: Optional[str] = None


@dataclass
class Taskbar:
    line: int
    class_name: str
    handle: str
    rect: Rect
    dpi: int
    monitor: Rect
    primary_monitor: bool
    visible: bool
    children: List[str] = field(default_factory=list)  # Win32 child window lines, as written
    root: Optional[Element] = None  # the taskbar's own element, depth 0
    elements: List[Element] = field(default_factory=list)  # below it, in tree order
    element_missing: bool = False


@dataclass
class Layout:
    handle: int
    active: bool
    locale: str


@dataclass
class Report:
    values: dict = field(default_factory=dict)
    ui_locale: Optional[str] = None
    foreground: Optional[dict] = None
    layouts: List[Layout] = field(default_factory=list)
    taskbars: List[Taskbar] = field(default_factory=list)
    automation_unavailable: bool = False
    skipped: List[str] = field(default_factory=list)
    notes: List[str] = field(default_factory=list)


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


def convert(data: bytes) -> Replay:
    report = parse_report(data)
    notes: List[str] = list(report.notes)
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
        names.append(f"taskbar {name} {kind} {taskbar.handle} {taskbar.rect.left} {taskbar.rect.top} "
                     f"{taskbar.rect.right} {taskbar.rect.bottom}")
        words = [f"taskbar {name} {kind} rect={taskbar.rect.scenario()}"]
        if not taskbar.visible:
            words.append("hidden")
        words.append(f"theme={'light' if light else 'dark'}")
        root = taskbar.root
        if root is not None:
            words.append(f"title={quote(root.name)}")
            shell_root = (50033, taskbar.class_name, "", "Win32", taskbar.rect.report(), not taskbar.visible)
            replay_root = (root.control_type, root.class_name, root.automation_id, root.framework,
                           root.rect.report(), root.offscreen)
            if shell_root != replay_root:
                notes.append(f"line {root.line}: the taskbar's own element differs from the test desktop's "
                             f"(pane, window class, Win32, window rectangle); replayed as the test desktop's")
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
    notes.append("the report does not say which elements are control or content elements: every element is in "
                 "every view")
    return Replay("\n".join(scenario) + "\n", "\n".join(desktop) + "\n", "\n".join(monitor_lines) + "\n",
                  notes, report.skipped)


def write_outputs(replay: Replay, folder: str) -> None:
    import os
    os.makedirs(folder, exist_ok=True)
    for name, text in (("scenario.txt", replay.scenario), ("desktop.txt", replay.desktop),
                       ("monitors.txt", replay.monitors),
                       ("notes.txt", "".join(line + "\n" for line in replay.skipped + replay.notes))):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def main(argv: List[str]) -> int:
    if len(argv) != 3:
        print("usage: report_replay.py REPORT OUT_FOLDER", file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"replay: cannot read {argv[1]}: {e.strerror}", file=sys.stderr)
        return 2
    replay = convert(data)
    write_outputs(replay, argv[2])
    for line in replay.skipped:
        print(f"replay: {line}")
    if not replay.scenario.count("\ntaskbar "):
        print("replay: the report holds no taskbar section that can be replayed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
