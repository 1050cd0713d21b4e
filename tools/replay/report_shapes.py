"""The fixed shapes of a diagnostics report's lines, in both languages the
report may be written in, and the values the converter reads from them."""

import re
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
# The program's own section, last in a report, and the line that ends every
# report the program finished.
PROGRAM_HEADINGS = ("== Программа ==", "== Program ==")
OVERLAYS_HEADINGS = ("-- Окна наложения --", "-- Overlay windows --")
END_LINES = ("== конец отчёта ==", "== end of report ==")

SYSTEM_LINE = re.compile(r"^(Windows|Тема|Theme|Панель задач|Taskbar|Формат|Format|Язык интерфейса|Interface language):( .*)?$")
KEY_NAME = re.compile(r"^\w+$")
UI_LANGUAGE_LINE = re.compile(r"^(?:Язык интерфейса|Interface language): ?(\S*)$")
ACTIVE_LINE = re.compile(r"^  (.*?) class=(.*) " + RECT + r" monitor=" + RECT + r"( maximized)? hkl=" + HEX + r"$")
# The start of a layout line; its named fields follow in a fixed order and are
# found one after the other (layout_fields), never by backtracking.
LAYOUT_START = re.compile(r"^(\* |  )" + HEX + r"  (\S*)  native=")
LAYOUT_FIELDS = ("  iso2=", "  abbrev=", "  display=")
TASKBAR_LINE = re.compile(r"^== (.*) " + HEX + r" " + RECT + r" dpi=(\d+) monitor=" + RECT +
                          r"( primary)? visible=([01]) ==$")
PROGRAM_LINE = re.compile(r"^(Версия|Version|Папка|Folder|Язык программы|Program language|Автозапуск|Autostart|"
                          r"Экземпляр|Instance): .*$")
# An overlay window of the running instance: "visible=" in older reports,
# "shown=" and "cloaked=" since; "unknown" where the z-order walk ended without
# an answer; an overlay never placed has no rectangle, taskbar or z-order.
OVERLAY_LINE = re.compile(r"^  " + HEX + r" " + RECT + r" (?:visible=([01])|shown=([01]) cloaked=([01])) "
                          r"taskbar=([0-9A-F]{8,16}|\u2014) zorder=(directly-above|above|below|unknown|\u2014)$")
NEVER_PLACED_LINE = re.compile(r"^  " + HEX + r" never-placed shown=([01]) cloaked=([01])$")
MORE_OVERLAYS_LINE = re.compile(r"^  \((?:и ещё|and) (\d+)(?: more)?\)$")
# What every taskbar header looks like whatever its fields hold: a header
# whose fields cannot be read still ends the section before it.
HEADER_LIKE = re.compile(r"^== (?:Shell_|.*\bdpi=).* ==$")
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
# An element's name and text show a CR and an LF as these symbols, so that a
# text block's two lines stay on the element's one line with their break.
SHOWN_BREAKS = str.maketrans({"\u240D": "\r", "\u240A": "\n"})
MAX_REPORT_TEXT = 100
# No line of a report the program writes comes near this length; a longer one
# is not matched at all, whatever its kind.
MAX_LINE = 2048
# Strings with unescaped quotation marks make the element pattern backtrack
# once per reading of its fields: a line with more field separators than a
# real one could hold (an element's strings rarely hold any) is not tried.
ELEMENT_SEPARATORS = ('" name="', '" id="', '" fw=')
MAX_SEPARATORS = 3
MAX_QUOTES = 64
# The program writes at most this many element lines per taskbar, its own
# element included; more are not served to the test desktop.
MAX_ELEMENTS = 5000
# Taskbars the test desktop sets up: far more monitors than a real desktop
# has; every one is a window of the test desktop and an overlay to wait for.
MAX_TASKBARS = 16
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
    children: List[tuple] = field(default_factory=list)  # (line number, Win32 child window line as written)
    root: Optional[Element] = None  # the taskbar's own element, depth 0
    elements: List[Element] = field(default_factory=list)  # below it, in tree order
    element_missing: bool = False
    closed: bool = False  # its section ended with its blank line
    unread: List[int] = field(default_factory=list)  # lines of its section that could not be read
    beyond_budget: int = 0  # element lines past the program's budget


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
    ended: bool = False  # the end line was read
    line_count: int = 0
    cut_mid_line: bool = False  # the last line has no line end
    encoding: Optional[str] = None  # how the bytes were read when not as the program writes them
    not_utf8: List[int] = field(default_factory=list)  # lines that are not UTF-8
    lost_before_taskbars: List[int] = field(default_factory=list)  # unreadable lines before the first taskbar
    second_report_line: Optional[int] = None  # where a second report in the same file starts
    open_section: Optional[str] = None  # "system", "active" or "layouts": the file stops inside it
    primary_lost: bool = False  # the primary taskbar's header could not be read
    program_section: bool = False  # the running instance's section was read
    instance_running: Optional[bool] = None
    overlays_listed: Optional[bool] = None  # True: the overlay list ended whole; False: it was cut
    overlays: List[dict] = field(default_factory=list)  # the running instance's overlay windows
    overlays_not_listed: int = 0  # the "(and N more)" line's N
    skipped: List[str] = field(default_factory=list)
    notes: List[str] = field(default_factory=list)
