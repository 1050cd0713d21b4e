"""The converter on reports that once drew a confident answer Windows would
contradict, or hung it: each small report with the one line of the desktop
file or note the replay must give (or must not)."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)

import report_replay  # noqa: E402
import report_shapes  # noqa: E402
from sample_reports import ENDING, encode, report_lines  # noqa: E402

SECONDARY_HEADER = "== Shell_SecondaryTrayWnd 00020064 [960,1020 960x60] dpi=96 monitor=[960,0 960x1080] visible=1 =="
OVERLAY = "  00030010 [1712,1020 48x60] visible=1 taskbar=00020064 zorder=directly-above"


def with_overlays(overlay_lines, instance="запущен"):
    """The sample report with its program section's overlay list replaced."""
    lines = report_lines()
    at = lines.index(OVERLAY)
    lines[at:at + 1] = overlay_lines
    lines[lines.index("Экземпляр: запущен")] = f"Экземпляр: {instance}"
    return lines


def three_taskbars():
    """The sample report with a second secondary taskbar after the first."""
    lines = report_lines()
    end = lines.index("== Программа ==")
    lines[end:end] = [
        "== Shell_SecondaryTrayWnd 00020070 [1920,1020 960x60] dpi=96 monitor=[1920,0 960x1080] visible=1 ==",
        "-- Win32-окна --",
        "-- UI Automation --",
        '  Pane class="Shell_SecondaryTrayWnd" name="" id="" fw=Win32 [1920,1020 960x60]',
        '    Button class="SystemTray.NormalButton" name="" id="SystemTrayIcon" fw=XAML [2720,1020 48x60]',
        "",
    ]
    return lines


def replace(lines, old, new):
    lines = list(lines)
    lines[lines.index(old)] = new
    return lines


def desktop_and_notes(replay):
    return replay.desktop.splitlines() + replay.notes


class Answers(unittest.TestCase):
    def test_each_report_gives_its_line_and_not_the_wrong_one(self):
        primary_text = next(line for line in report_lines() if 'id="InnerTextBlock"' in line)
        header = next(line for line in three_taskbars() if line.startswith("== Shell_SecondaryTrayWnd 00020070"))
        cases = [
            # (what, report lines, a line that must be there (regular expression), one that must not)
            # A line of the primary's section that cannot be read: every
            # overlay depends on the indicator read from it.
            ("a primary line not UTF-8", encode(report_lines()).replace(
                primary_text.encode("utf-8"), primary_text.encode("utf-8").replace(b"ENG", b"\xc5NG")),
             r"^taskbar secondary1 secondary 00020064 .* unread$", r"^taskbar secondary1 .*\d$"),
            ("a primary line over the length cap",
             replace(report_lines(), primary_text, primary_text + " " * 2100),
             r"^taskbar secondary1 secondary 00020064 .* unread$", r"^taskbar secondary1 .*\d$"),
            # A header that cannot be read ends the section before it.
            ("a redacted handle", replace(three_taskbars(), header, header.replace("00020070", "XXXXXXXX")),
             r"^line 30: a taskbar header that cannot be read; the 4 lines of its section are not replayed$",
             r"^taskbar secondary1 .* unread"),
            ("a NUL in a header", replace(three_taskbars(), header, header.replace("Secondary", "Second\0ary")),
             r"^line 30: a taskbar header that cannot be read", r"2720,1020"),
            # The overlay that stood over the taskbar is the user's, and the
            # others are counted.
            ("several overlays on one taskbar", with_overlays([
                "  00030012 [1712,1020 48x60] visible=0 taskbar=00020064 zorder=above",
                "  00030010 [1700,1020 48x60] shown=1 cloaked=0 taskbar=00020064 zorder=directly-above"]),
             r"^seen 00020064 1700 1020 1748 1080 1 zorder=directly-above others=1$", r"^seen 00020064 1712 "),
            ("an overlay over no taskbar", with_overlays([
                OVERLAY, "  00030012 never-placed shown=0 cloaked=0",
                "  00030014 [0,0 48x60] visible=1 taskbar=\u2014 zorder=\u2014"]),
             r"^the report lists 2 overlay windows over no taskbar \(1 never placed\)", None),
            ("more overlays than listed", with_overlays([OVERLAY, "  (и ещё 3)"]),
             r"^overlay-list capped 3$", r"^overlay-list whole$"),
            ("an overlay below its taskbar", with_overlays([OVERLAY.replace("directly-above", "below")]),
             r"^seen 00020064 1712 1020 1760 1080 1 zorder=below$", None),
            ("a cloaked overlay, z-order unknown", with_overlays([
                "  00030010 [1712,1020 48x60] shown=1 cloaked=1 taskbar=00020064 zorder=unknown"]),
             r"^seen 00020064 1712 1020 1760 1080 1 cloaked zorder=unknown$", None),
            # The user saw none: said, not left like an older report.
            ("the instance running without overlays", with_overlays(["  нет"]), r"^overlay-list whole$",
             r"^seen "),
            ("the instance not running", with_overlays(["  нет"], "не запущен"), r"^overlay-list not-running$",
             None),
            ("an older version's report", report_lines(ending=False), r"^the report has neither the end line",
             r"^overlay-list"),
            # A taskbar with more elements than the program ever writes.
            ("an element budget exceeded", report_lines(secondary_elements=[
                f'    Button class="App" name="b{i}" id="" fw=XAML [1000,1020 1x1]' for i in range(5001)]),
             r"^line 24: more elements than the program writes for one taskbar \(5000\); the 2 after them are not "
             r"replayed$", r'name="b4999"'),
            # More taskbars than any desktop has: the first ones are replayed.
            ("taskbars past the desktop's", report_lines()[:-len(ENDING)] + [
                line.replace("00020064", f"0003{i:04X}") for i in range(20) for line in report_lines()[23:29]],
             r"^the report holds 6 more taskbar sections than the test desktop sets up \(16\); they are not "
             r"replayed$", r"^taskbar secondary16 "),
            # Two reports in one file: the first one, said so.
            ("two reports in one file", report_lines() + report_lines(),
             r"^the file holds a second report from line 40; only the first one \(lines 1 to 39\) is replayed$",
             r"^taskbar primary2"),
        ]
        for what, lines, wanted, unwanted in cases:
            with self.subTest(what):
                replay = report_replay.convert(lines if isinstance(lines, bytes) else encode(lines))
                given = desktop_and_notes(replay) + replay.scenario.splitlines()
                self.assertTrue(any(re.search(wanted, line) for line in given), "\n".join(given))
                if unwanted:
                    self.assertFalse(any(re.search(unwanted, line) for line in given), "\n".join(given))

    def test_when_nothing_can_be_replayed_every_note_is_printed_first(self):
        lines = report_lines()
        cut = lines[:lines.index("* 04090409  en-US  native=English  iso2=eng  abbrev=ENU  display=English "
                                 "(United States)") + 1]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "report.txt")
            with open(path, "wb") as f:
                f.write(encode(cut))
            result = subprocess.run([sys.executable, os.path.join(HERE, "..", "report_replay.py"), path,
                                     os.path.join(folder, "out")], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        said = result.stderr.splitlines()
        self.assertTrue(said[0].startswith("replay: the report is cut after line 12"), result.stderr)
        self.assertEqual(said[-1], "replay: the report holds no taskbar section that can be replayed")


class MeteredPattern:
    """A compiled pattern that counts the characters it is given."""

    def __init__(self, pattern, meter):
        self.pattern, self.meter = pattern, meter

    def __getattr__(self, name):
        method = getattr(self.pattern, name)

        def metered(text, *args):
            self.meter.append(len(text))
            return method(text, *args)
        return metered


class LongLines(unittest.TestCase):
    def test_no_pattern_is_given_a_line_past_the_cap_and_every_long_line_is_named_once(self):
        """The patterns' cost grows faster than their input's length; the
        length cap bounds the cost of every line, so a report of any size
        costs at most a fixed amount per line."""
        long = 50000
        lines = report_lines()
        blown = {
            "theme": "Тема: " + "SystemUsesLightTheme=1 " * (long // 23),
            "layout": "* 04090409  en-US  native=" + "  iso2=  abbrev=" * (long // 16),
            "active": "  x.exe class=" + " class=" * (long // 7) + " [1,1 2x2] monitor=[0,0 960x1080] hkl=04090409",
            "header": "== Shell_SecondaryTrayWnd " + "0" * long + " ==",
            "element": '    Button class="' + '" name="" id="' * (long // 14) + '" fw=X [1760,1020 48x60]',
            "overlay": "  " + "0" * long + " [1,1 1x1] visible=1 taskbar=00020064 zorder=above",
        }
        at = {"theme": 2, "layout": 11, "active": 8}
        for kind, text in blown.items():
            if kind in at:
                lines.insert(at[kind] + 1, text)
        lines.insert(lines.index("-- UI Automation --") + 2, blown["element"])
        lines.insert(lines.index(OVERLAY) + 1, blown["overlay"])
        lines.insert(lines.index("== Программа =="), blown["header"])
        meter = []
        patterns = {name: value for name, value in vars(report_shapes).items() if isinstance(value, re.Pattern)}
        modules = [sys.modules[name] for name in ("report_parse", "report_parts", "report_replay")]
        saved = [(module, name, getattr(module, name)) for module in modules for name in patterns
                 if hasattr(module, name)]
        try:
            for module, name, pattern in saved:
                setattr(module, name, MeteredPattern(pattern, meter))
            replay = report_replay.convert(encode(lines))
        finally:
            for module, name, pattern in saved:
                setattr(module, name, pattern)
        self.assertLessEqual(max(meter), report_shapes.MAX_LINE)
        numbers = sorted(lines.index(text) + 1 for text in blown.values())
        self.assertEqual([line for line in replay.skipped if "longer than" in line],
                         [f"6 lines are longer than {report_shapes.MAX_LINE} characters (lines "
                          f"{', '.join(map(str, numbers[:5]))}, ...): skipped"])


if __name__ == "__main__":
    unittest.main()


class OneReplayAtATime(unittest.TestCase):
    def test_a_second_replay_on_the_same_build_folder_is_refused_before_it_touches_anything(self):
        import fcntl
        with tempfile.TemporaryDirectory() as build:
            report = os.path.join(build, "diagnostics.txt")
            with open(report, "wb") as f:
                f.write(encode(report_lines()))
            # What the running replay has made so far, and a converter that
            # would only fail, should the refused one go on.
            os.makedirs(os.path.join(build, "replay"))
            kept = os.path.join(build, "replay", "screenshot.png")
            open(kept, "w").close()
            stubs = os.path.join(build, "stubs")
            os.makedirs(stubs)
            with open(os.path.join(stubs, "python3"), "w") as f:
                f.write("#!/bin/sh\nexit 9\n")
            os.chmod(os.path.join(stubs, "python3"), 0o755)
            with open(os.path.join(build, "replay.lock"), "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                result = subprocess.run([os.path.join(HERE, "..", "replay.sh"), report], capture_output=True,
                                        text=True, env=dict(os.environ, BUILD=build,
                                                            PATH=stubs + os.pathsep + os.environ["PATH"]))
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("another make replay runs", result.stderr)
            self.assertTrue(os.path.exists(kept))
