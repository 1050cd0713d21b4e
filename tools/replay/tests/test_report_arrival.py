"""The converter on reports as they arrive: cut anywhere, re-saved by an
editor or a mail program, holding strings meant for a terminal."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.dirname(__file__))

import report_replay  # noqa: E402
from sample_reports import encode, report_lines  # noqa: E402

SECONDARY_HEADER = "== Shell_SecondaryTrayWnd 00020064 [960,1020 960x60] dpi=96 monitor=[960,0 960x1080] visible=1 =="


def taskbar_lines(replay):
    return [line for line in replay.desktop.splitlines() if line.startswith("taskbar ")]


class CutReport(unittest.TestCase):
    def test_a_cut_at_each_section_boundary_is_the_first_note_and_marks_what_it_cuts(self):
        lines = report_lines()
        secondary = lines.index(SECONDARY_HEADER)
        primary = next(i for i, line in enumerate(lines) if line.startswith("== Shell_TrayWnd"))
        end = lines.index("== Программа ==")
        cases = [
            # (what, lines kept, reason, taskbar lines of desktop.txt)
            ("after a secondary's UI Automation heading", secondary + 3,
             f"the taskbar section of line {secondary + 1} has no closing blank line",
             ["taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96",
              "taskbar secondary1 secondary 00020064 960 1020 1920 1080 dpi=96 cut"]),
            ("inside the primary's tree", primary + 6,
             f"the taskbar section of line {primary + 1} has no closing blank line",
             ["taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96 cut"]),
            ("after the last taskbar's blank line", end, "the end line is missing",
             ["taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96",
              "taskbar secondary1 secondary 00020064 960 1020 1920 1080 dpi=96"]),
            ("inside the program section", end + 4, "the end line is missing",
             ["taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96",
              "taskbar secondary1 secondary 00020064 960 1020 1920 1080 dpi=96"]),
        ]
        for what, kept, reason, taskbars in cases:
            with self.subTest(what):
                replay = report_replay.convert(encode(lines[:kept]))
                self.assertEqual(replay.notes[0], f"the report is cut after line {kept} ({reason}): overlays of a "
                                 f"taskbar whose section is cut, or of every taskbar when the primary one is, are not "
                                 f"reproduced; taskbars after the cut are not in the report")
                self.assertEqual(taskbar_lines(replay), taskbars)
                self.assertEqual(replay.skipped, [])

    def test_a_whole_report_has_no_cut_note(self):
        replay = report_replay.convert(encode(report_lines()))
        self.assertFalse(any("cut" in note for note in replay.notes), replay.notes)
        self.assertFalse(any(line.endswith(" cut") for line in taskbar_lines(replay)))


class Encodings(unittest.TestCase):
    def test_mail_and_editor_encodings_read_as_the_original(self):
        lines = report_lines()
        expected = report_replay.convert(encode(lines))
        text = "".join(line + "\r\n" for line in lines)
        cases = [
            ("UTF-16 LE with its mark", b"\xff\xfe" + text.encode("utf-16-le")),
            ("UTF-16 BE with its mark", b"\xfe\xff" + text.encode("utf-16-be")),
            ("UTF-8 with its mark", b"\xef\xbb\xbf" + text.encode("utf-8")),
            ("CR CR LF", text.replace("\r\n", "\r\r\n").encode("utf-8")),
            ("UTF-16 LE and CR CR LF", b"\xff\xfe" + text.replace("\r\n", "\r\r\n").encode("utf-16-le")),
        ]
        for what, data in cases:
            with self.subTest(what):
                replay = report_replay.convert(data)
                self.assertEqual(replay.skipped, [])
                self.assertEqual(replay.scenario, expected.scenario)
                self.assertEqual(replay.desktop, expected.desktop)
                self.assertEqual(replay.notes, expected.notes)

    def test_a_file_in_another_encoding_costs_one_line_not_one_per_line(self):
        data = "".join(line + "\r\n" for line in report_lines()).encode("cp1251", "replace")
        replay = report_replay.convert(data)
        # The encoding in one line; only a line that its lost heading would
        # have placed comes on top.
        self.assertLessEqual(len(replay.skipped), 2, replay.skipped)
        self.assertRegex(replay.skipped[0], r"^\d+ lines are not UTF-8 \(lines 1, 2, 3, 4, 5, \.\.\.\): the file was "
                                            r"saved in another encoding")

    def test_a_broken_utf16_file_is_named(self):
        replay = report_replay.convert(b"\xff\xfe" + "Vornik".encode("utf-16-le") + b"\x00\xd8")
        self.assertEqual(replay.skipped, ["the file starts as UTF-16-LE but is not: nothing read"])


class Terminal(unittest.TestCase):
    def test_every_note_reaches_the_terminal_escaped(self):
        hostile = "evil\x1b[2J\u202eexe\u0085\x07"
        lines = report_lines(secondary_elements=[
            f'    Text class="{hostile}" name="{hostile}" id="" fw=XAML [1000,1020 10x10] font: text="{hostile}"'])
        at = lines.index("-- Win32-окна --")
        lines.insert(at + 1, f"  00010099 parent=00010064 {hostile} [0,0 1x1]")
        lines.insert(8, f"  {hostile}.exe class={hostile} [1,1 2x2] monitor=[0,0 960x1080] hkl=04090409")
        replay = report_replay.convert(encode(lines)[:-40])  # cut too
        with tempfile.TemporaryDirectory() as folder:
            report_replay.write_outputs(replay, folder)
            with open(os.path.join(folder, "notes.txt"), encoding="utf-8") as f:
                notes = f.read()
        self.assertIn("evil\\u001B[2J\\u202Eexe\\u0085\\u0007", notes)
        for line in notes.splitlines():
            self.assertFalse(any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or 0x2028 <= ord(c) <= 0x202E
                                 for c in line), repr(line))
        self.assertEqual(report_replay.terminal_safe("Aé\u200f\ud800"), "Aé\\u200F\\uD800")


if __name__ == "__main__":
    unittest.main()
