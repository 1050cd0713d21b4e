"""Reports shaped as the program writes them, for the converter's tests."""

CRLF = "\r\n"

RUSSIAN = {
    "title": "Vornik.Kestrola \u2014 диагностика",
    "theme": "Тема",
    "active": "== Активное окно ==",
    "layouts": "== Раскладки ==",
    "win32": "-- Win32-окна --",
}
ENGLISH = {
    "title": "Vornik.Kestrola \u2014 diagnostics",
    "theme": "Theme",
    "active": "== Active window ==",
    "layouts": "== Layouts ==",
    "win32": "-- Win32 windows --",
}


# The program's own section and the end line, as a finished report ends.
ENDING = [
    "== Программа ==",
    "Версия: 1.4.0",
    "Папка: обычная",
    "Язык программы: Language=\u2014 выбран=en",
    "Автозапуск: выключен",
    "Экземпляр: запущен",
    "-- Окна наложения --",
    "  00030010 [1712,1020 48x60] visible=1 taskbar=00020064 zorder=directly-above",
    "",
    "== конец отчёта ==",
]


def report_lines(words=RUSSIAN, indicator_name="ENG", secondary_elements=None, light=0, ending=True):
    secondary_elements = secondary_elements if secondary_elements is not None else [
        '    Button class="SystemTray.NormalButton" name="" id="SystemTrayIcon" fw=XAML [1760,1020 48x60]']
    return [
        words["title"],
        "Windows: 23H2, сборка 22631.2861",
        f"{words['theme']}: SystemUsesLightTheme={light} AppsUseLightTheme=1 ColorPrevalence=0 EnableTransparency=1",
        "Панель задач: TaskbarAl=1 TaskbarSi=\u2014 TaskbarGlomLevel=\u2014 MMTaskbarEnabled=1 MMTaskbarMode=\u2014 "
        "MMTaskbarGlomLevel=\u2014 ShowSecondsInSystemClock=\u2014",
        "Формат: sShortTime=HH:mm sShortDate=dd.MM.yyyy LocaleName=en-US",
        "Язык интерфейса: en-US",
        "",
        words["active"],
        "  notepad.exe class=Notepad [100,100 600x400] monitor=[0,0 960x1080] hkl=04090409",
        "",
        words["layouts"],
        "* 04090409  en-US  native=English  iso2=eng  abbrev=ENU  display=English (United States)",
        "  04190419  ru-RU  native=русский  iso2=rus  abbrev=RUS  display=Russian (Russia)",
        "",
        "== Shell_TrayWnd 00010064 [0,1032 960x48] dpi=96 monitor=[0,0 960x1080] primary visible=1 ==",
        words["win32"],
        "  00010066 parent=00010064 Start [0,1032 48x48]",
        "-- UI Automation --",
        '  Pane class="Shell_TrayWnd" name="" id="" fw=Win32 [0,1032 960x48]',
        '    Pane class="SystemTray.SystemTrayFrame" name="" id="SystemTrayFrame" fw=XAML [700,1032 260x48]',
        '      Button class="SystemTray.NormalButton" name="Input indicator" id="SystemTrayIcon" fw=XAML '
        '[800,1036 40x40]',
        f'        Text class="TextBlock" name="{indicator_name}" id="InnerTextBlock" fw=XAML [808,1044 24x24] font: '
        f'"Segoe UI" 9.000000pt w400 color=00FFFFFF text="{indicator_name}"',
        "",
        "== Shell_SecondaryTrayWnd 00020064 [960,1020 960x60] dpi=96 monitor=[960,0 960x1080] visible=1 ==",
        words["win32"],
        "-- UI Automation --",
        '  Pane class="Shell_SecondaryTrayWnd" name="" id="" fw=Win32 [960,1020 960x60]',
    ] + secondary_elements + [""] + (ENDING if ending else [])


def encode(lines, newline=CRLF):
    return "".join(line + newline for line in lines).encode("utf-8")


# Strings that would end a scenario string, word or line if they were written
# as they stand.
HOSTILE_NAMES = [
    'a"b',
    'x" ref=evil type=button name="y',
    "back\\slash\\",
    "cr\rtaskbar evil primary rect=0,0,10,10",
    "bell\x07esc\x1bnul\x00",
    "line\u2028sep\u0085nel",
    "# not a comment",
    "null",
]
