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


CUT = ("the report is cut after line {kept} ({reason}): overlays of a taskbar whose section is cut, or of every "
       "taskbar when the primary one is, are not reproduced; taskbars after the cut are not in the report")
OLDER = ("the report has neither the end line nor the program's own section: an older version's report, which wrote "
         "neither, or one cut just after a taskbar section; the user's overlays are not in it")
PRIMARY = "taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96"
SECONDARY = "taskbar secondary1 secondary 00020064 960 1020 1920 1080 dpi=96"


class CutReport(unittest.TestCase):
    def test_a_cut_at_each_section_boundary_is_the_first_note_and_marks_what_it_cuts(self):
        lines = report_lines()
        secondary = lines.index(SECONDARY_HEADER)
        primary = next(i for i, line in enumerate(lines) if line.startswith("== Shell_TrayWnd"))
        end = lines.index("== Программа ==")
        without_primary_blank = lines[:secondary - 1] + lines[secondary:]
        cases = [
            # (what, lines, first note, taskbar lines of desktop.txt, what it says of the user's overlays)
            ("after a secondary's UI Automation heading", lines[:secondary + 3],
             CUT.format(kept=secondary + 3, reason=f"the taskbar section of line {secondary + 1} has no closing "
                                                   f"blank line"),
             [PRIMARY, SECONDARY + " cut"], ["overlay-list cut"]),
            ("inside the primary's tree", lines[:primary + 6],
             CUT.format(kept=primary + 6, reason=f"the taskbar section of line {primary + 1} has no closing blank "
                                                 f"line"),
             [PRIMARY + " cut"], ["overlay-list cut"]),
            # The primary's section open when the next one starts: what it
            # lost decides the overlays of every taskbar.
            ("the primary's closing blank line", without_primary_blank,
             CUT.format(kept=len(without_primary_blank),
                        reason=f"the taskbar section of line {primary + 1} has no closing blank line"),
             [PRIMARY + " cut", SECONDARY + " cut"], None),
            # As an older version's report ends: not said to be cut.
            ("after the last taskbar's blank line", lines[:end], OLDER, [PRIMARY, SECONDARY], []),
            ("inside the program section", lines[:end + 4], CUT.format(kept=end + 4, reason="the end line is missing"),
             [PRIMARY, SECONDARY], ["overlay-list cut"]),
            ("inside the overlay list", lines[:end + 7], CUT.format(kept=end + 7, reason="the end line is missing"),
             [PRIMARY, SECONDARY], ["overlay-list cut"]),
        ]
        for what, kept, note, taskbars, overlay_lines in cases:
            with self.subTest(what):
                replay = report_replay.convert(encode(kept))
                self.assertEqual(replay.notes[0], note)
                self.assertEqual(taskbar_lines(replay), taskbars)
                if overlay_lines is not None:
                    self.assertEqual([line for line in replay.desktop.splitlines() if line.startswith("overlay-list")],
                                     overlay_lines)
                self.assertEqual(replay.skipped, [])

    def test_a_whole_report_has_no_cut_note_even_without_its_last_line_end(self):
        for what, data in (("as written", encode(report_lines())),
                           ("pasted without its last line end", encode(report_lines())[:-2])):
            with self.subTest(what):
                replay = report_replay.convert(data)
                self.assertFalse(any("cut" in note for note in replay.notes), replay.notes)
                self.assertFalse(any(line.endswith(" cut") for line in taskbar_lines(replay)))
                self.assertIn("overlay-list whole", replay.desktop)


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

    def test_each_other_encoding_is_named_and_read_not_called_a_cut(self):
        lines = report_lines()
        text = "".join(line + "\r\n" for line in lines)
        expected = report_replay.convert(encode(lines))
        cases = [
            # (what, bytes, the encoding the first note names, read as the original)
            ("UTF-16 LE without its mark", text.encode("utf-16-le"), "UTF-16-LE without a byte-order mark", True),
            ("UTF-16 BE without its mark", text.encode("utf-16-be"), "UTF-16-BE without a byte-order mark", True),
            ("CR-only line ends", text.replace("\r\n", "\r").encode("utf-8"), "with CR-only line ends", True),
            ("Notepad's ANSI", text.encode("cp1251"), "in a single-byte code page", False),
        ]
        for what, data, named, same in cases:
            with self.subTest(what):
                replay = report_replay.convert(data)
                self.assertTrue(replay.notes[0].startswith(f"the file is {named}"), replay.notes[0])
                self.assertFalse(any("cut" in note for note in replay.notes), replay.notes)
                if same:
                    self.assertEqual(replay.desktop, expected.desktop)
                    self.assertEqual(replay.scenario, expected.scenario)

    def test_a_utf16_report_cut_at_an_odd_byte_is_read_up_to_the_cut(self):
        lines = report_lines()
        data = b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le")
        kept = len("".join(line + "\r\n" for line in lines[:21]).encode("utf-16-le")) + 31
        replay = report_replay.convert(data[:2 + kept])
        self.assertTrue(replay.notes[0].startswith("the report is cut after line 21 (line 22 stops in the middle)"),
                        replay.notes)
        self.assertEqual(taskbar_lines(replay), ["taskbar primary1 primary 00010064 0 1032 960 1080 dpi=96 cut"])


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
