"""The converter on reports as the program writes them, cut, edited by hand or
holding strings meant to break out of the scenario's quoting."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.dirname(__file__))

import report_replay  # noqa: E402
from sample_reports import ENGLISH, HOSTILE_NAMES, RUSSIAN, encode, report_lines  # noqa: E402


def scenario_lines(replay):
    return [line for line in replay.scenario.splitlines() if line and not line.startswith("#")]


def element(name):
    return f'    Button class="App" name="{name}" id="" fw=XAML [1000,1020 48x60]'


class WholeReport(unittest.TestCase):
    def test_both_languages_and_line_ends_give_the_same_desktop(self):
        expected = report_replay.convert(encode(report_lines(RUSSIAN)))
        for words, newline in ((RUSSIAN, "\n"), (ENGLISH, "\r\n"), (ENGLISH, "\n")):
            with self.subTest(language=words["title"], newline=repr(newline)):
                replay = report_replay.convert(encode(report_lines(words), newline))
                self.assertEqual(replay.scenario, expected.scenario)
                self.assertEqual(replay.desktop, expected.desktop)
                self.assertEqual(replay.skipped, [])

    def test_headings_in_an_unknown_wording_cost_only_their_own_lines(self):
        expected = report_replay.convert(encode(report_lines()))
        lines = [line.replace("==", "##").replace("-- Win32", "-- Fenster") if line.startswith(("== Р", "== А", "-- W"))
                 else line for line in report_lines()]
        replay = report_replay.convert(encode(lines))
        self.assertEqual(replay.scenario, expected.scenario)
        self.assertEqual(replay.desktop, expected.desktop)
        self.assertEqual(len(replay.skipped), 4)

    def test_taskbars_monitors_and_elements_in_tree_order(self):
        replay = report_replay.convert(encode(report_lines()))
        self.assertEqual(scenario_lines(replay), [
            "monitor rect=0,0,960,1080 primary dpi=96",
            "monitor rect=960,0,1920,1080 dpi=96",
            'taskbar primary1 primary rect=0,1032,960,1080 theme=dark title=""',
            '  element type=50033 class="SystemTray.SystemTrayFrame" name="" id="SystemTrayFrame" fw="XAML" '
            'rect=700,1032,960,1080',
            '    element type=50000 class="SystemTray.NormalButton" name="Input indicator" id="SystemTrayIcon" '
            'fw="XAML" rect=800,1036,840,1076',
            '      element type=50020 class="TextBlock" name="ENG" id="InnerTextBlock" fw="XAML" '
            'rect=808,1044,832,1068 text font="Segoe UI" size=9.000000 weight=400 color=0x00FFFFFF',
            'taskbar secondary1 secondary rect=960,1020,1920,1080 theme=dark title=""',
            '  element type=50000 class="SystemTray.NormalButton" name="" id="SystemTrayIcon" fw="XAML" '
            'rect=1760,1020,1808,1080',
        ])
        self.assertEqual(replay.monitors, "0 0 960 1080 primary\n960 0 1920 1080 secondary\n")
        self.assertIn("layout 04090409 active", replay.desktop)
        self.assertIn("locale en_US", replay.desktop)
        self.assertIn('foreground 100 100 700 500 class="Notepad"', replay.desktop)
        self.assertIn("value SystemUsesLightTheme 0", replay.desktop)
        self.assertIn("taskbar secondary1 secondary 00020064 960 1020 1920 1080", replay.desktop)

    def test_what_cannot_be_reproduced_is_listed(self):
        lines = report_lines(secondary_elements=[
            '    ? class="Odd" name="" id="" fw=XAML [1000,1020 10x10] offscreen',
            '    Text class="T" name="A" id="" fw=XAML [1000,1020 10x10] font: text="B"',
        ])
        lines[lines.index("== Shell_SecondaryTrayWnd 00020064 [960,1020 960x60] dpi=96 monitor=[960,0 960x1080] "
                          "visible=1 ==")] = ("== Shell_SecondaryTrayWnd 00020064 [960,1020 960x60] dpi=144 "
                                              "monitor=[960,0 960x1080] visible=1 ==")
        replay = report_replay.convert(encode(lines))
        notes = "\n".join(replay.notes)
        child = lines.index("  00010066 parent=00010064 Start [0,1032 48x48]") + 1
        self.assertIn(f"line {child}: Win32 child window not modelled by the test desktop: 00010066", notes)
        self.assertIn('control type "?"', notes)
        self.assertIn("DPI per monitor (96, 144)", notes)
        self.assertIn('the document text "B" differs from the name', notes)
        self.assertIn("element type=0 class=\"Odd\"", replay.scenario)
        self.assertIn("offscreen", replay.scenario)


class LineBreaks(unittest.TestCase):
    def test_a_name_with_a_line_break_comes_back_with_that_break(self):
        # As the report prints them: a CR as U+240D, an LF as U+240A.
        cases = (
            ("LF", "ENG\u240AUS", r"ENG\u000AUS"),
            ("CR", "ENG\u240DUS", r"ENG\u000DUS"),
            ("CR LF", "ENG\u240D\u240AUS", r"ENG\u000D\u000AUS"),
            ("a blank line between", "Mode\u240D\u240A\u240D\u240ARight", r"Mode\u000D\u000A\u000D\u000ARight"),
            ("an older report's space", "ENG US", "ENG US"),
        )
        for what, printed, scenario in cases:
            with self.subTest(what):
                replay = report_replay.convert(encode(report_lines(indicator_name=printed)))
                self.assertIn(f'name="{scenario}" id="InnerTextBlock"', replay.scenario)
                self.assertIn(" text font=", replay.scenario)
                self.assertEqual([n for n in replay.notes if "differs from the name" in n], [])
                self.assertEqual(replay.skipped, [])


class DesktopChoices(unittest.TestCase):
    def test_the_desktop_runs_at_the_highest_secondary_dpi_whatever_the_order(self):
        third = ("== Shell_SecondaryTrayWnd 00020070 [1920,1020 960x60] dpi={} monitor=[1920,0 960x1080] visible=1 ==",
                 "-- UI Automation --",
                 '  Pane class="Shell_SecondaryTrayWnd" name="" id="" fw=Win32 [1920,1020 960x60]', "")
        for first, second in ((120, 144), (144, 120)):
            with self.subTest(first=first, second=second):
                lines = report_lines()
                at = lines.index("== Программа ==")
                lines[at:at] = [third[0].format(second)] + list(third[1:])
                header = next(i for i, line in enumerate(lines) if line.startswith("== Shell_SecondaryTrayWnd 00020064"))
                lines[header] = lines[header].replace("dpi=96", f"dpi={first}")
                replay = report_replay.convert(encode(lines))
                self.assertEqual(replay.desktop.splitlines()[0], "dpi 144")

    def test_the_foreground_window_keeps_its_maximized_mark(self):
        lines = report_lines()
        lines[8] = lines[8].replace(" hkl=", " maximized hkl=")
        self.assertIn('foreground 100 100 700 500 maximized class="Notepad"', report_replay.convert(encode(lines)).desktop)
        self.assertIn('foreground 100 100 700 500 class="Notepad"', report_replay.convert(encode(report_lines())).desktop)


class DamagedReport(unittest.TestCase):
    def test_unreadable_lines_are_named_and_the_rest_replays(self):
        lines = report_lines(secondary_elements=[element("one"), element("two")])
        tree = lines.index(element("one"))
        lines[tree] = lines[tree][:40]  # cut in the middle
        lines.insert(3, "some words typed by hand")
        data = encode(lines)
        data = data.replace("Input indicator".encode(), b"Input \xff indicator")  # not UTF-8
        replay = report_replay.convert(data)
        skipped = "\n".join(replay.skipped)
        self.assertIn("line 4: not understood, skipped", skipped)
        self.assertIn(f"line {tree + 2}: not understood, skipped", skipped)
        indicator_line = 1 + next(i for i, l in enumerate(lines) if "Input indicator" in l)
        self.assertIn(f"line {indicator_line}: not UTF-8, skipped", skipped)
        self.assertEqual(len(replay.skipped), 3)
        # Printed once, by the converter: notes.txt, printed after the run,
        # does not repeat them.
        with tempfile.TemporaryDirectory() as folder:
            report_replay.write_outputs(replay, folder)
            with open(os.path.join(folder, "notes.txt"), encoding="utf-8") as f:
                self.assertNotIn("skipped", f.read())
        scenario = replay.scenario
        self.assertIn('name="two"', scenario)
        self.assertNotIn('name="one"', scenario)
        # The indicator's text block, its button gone, hangs under the frame.
        self.assertIn('name="ENG"', scenario)
        self.assertIn("taskbar secondary1", scenario)

    def test_a_report_cut_short_keeps_what_came_before(self):
        lines = report_lines()
        cut = encode(lines)[: len(encode(lines[:22])) + 30]
        replay = report_replay.convert(cut)
        self.assertIn("taskbar primary1", replay.scenario)
        self.assertNotIn("taskbar secondary1", replay.scenario)
        self.assertEqual(replay.skipped, [])
        self.assertTrue(replay.notes[0].startswith("the report is cut after line 23 (line 24 stops in the middle)"),
                        replay.notes[0])

    def test_a_section_the_program_ended_early_is_listed_not_skipped(self):
        notice = "  (раздел прерван: UI Automation не ответил вовремя)"
        lines = report_lines(secondary_elements=[element("before"), notice])
        replay = report_replay.convert(encode(lines))
        self.assertEqual(replay.skipped, [])
        self.assertIn('name="before"', replay.scenario)
        self.assertTrue(any(f"line {lines.index(notice) + 1}:" in note and "early" in note for note in replay.notes))

    def test_an_overlong_line_is_named_without_a_long_search(self):
        long_line = '    Button class="' + '" name="" id="' * 400 + '" fw=X [0,0 1x1]'
        lines = report_lines(secondary_elements=[long_line])
        replay = report_replay.convert(encode(lines))
        self.assertEqual(replay.skipped, [f"line {lines.index(long_line) + 1}: longer than 2048 characters, skipped"])

    def test_lines_out_of_place_are_named(self):
        lines = report_lines()
        lines.insert(1, '    Button class="x" name="" id="" fw=XAML [0,0 1x1]')
        replay = report_replay.convert(encode(lines))
        self.assertEqual(replay.skipped, ["line 2: not understood, skipped"])


class HostileStrings(unittest.TestCase):
    def test_strings_stay_inside_their_quotes(self):
        names = HOSTILE_NAMES
        lines = report_lines(secondary_elements=[element(n) for n in names])
        replay = report_replay.convert(encode(lines))
        self.assertEqual(replay.skipped, [])
        body = scenario_lines(replay)
        self.assertEqual(sum(line.startswith("taskbar ") for line in body), 2)
        self.assertEqual(sum(line.lstrip().startswith("element ") for line in body), 3 + len(names))
        for line in replay.scenario.split("\n"):
            self.assertTrue(all(0x20 <= ord(c) <= 0x7E for c in line), repr(line))
        self.assertIn(r'name="a\"b"', replay.scenario)
        self.assertIn(r'name="x\" ref=evil type=button name=\"y"', replay.scenario)
        self.assertIn(r'name="back\\slash\\"', replay.scenario)
        self.assertIn(r'name="cr\u000Dtaskbar evil primary rect=0,0,10,10"', replay.scenario)
        self.assertIn(r'name="bell\u0007esc\u001Bnul\u0000"', replay.scenario)
        self.assertIn(r'name="line\u2028sep\u0085nel"', replay.scenario)
        self.assertIn(r'name="null"', replay.scenario)

    def test_quote_escapes_every_unit_outside_printable_ascii(self):
        self.assertEqual(report_replay.quote('A "q" \\ \n\u00e9\U0001F600~'),
                         r'"A \"q\" \\ \u000A\u00E9\uD83D\uDE00~"')

    def test_desktop_file_strings_are_quoted_too(self):
        lines = report_lines()
        lines[8] = '  evil.exe class=a"b [100,100 600x400] monitor=[0,0 960x1080] hkl=04090409'
        replay = report_replay.convert(encode(lines))
        self.assertIn('class=""', replay.desktop)
        self.assertTrue(any('a\\"b' in note for note in replay.notes))


if __name__ == "__main__":
    unittest.main()
