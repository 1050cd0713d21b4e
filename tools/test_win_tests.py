"""How tools/win-tests.py counts an entry's tests from its ctest output."""
import os
import runpy
import tempfile
import threading
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The runner's file name has a dash, so it is loaded by path, not imported.
win_tests = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "win-tests.py")))

# ctest --verbose puts the entry's number before each line of the program.
PASSING = """\
7: [ RUN      ] Suite.First
7: [       OK ] Suite.First (1200 ms)
7: [ RUN      ] Suite.Second
7: [       OK ] Suite.Second (30 ms)
7: [  PASSED  ] 2 tests.
"""
FAILING = """\
7: [       OK ] Suite.First (1200 ms)
7: [  FAILED  ] Suite.Second (45000 ms)
7: [  PASSED  ] 1 test.
7: [  FAILED  ] 1 test, listed below:
7: [  FAILED  ] Suite.Second
"""


class CountTests(unittest.TestCase):
    def test_counts_and_times_of_a_googletest_run(self):
        cases = [
            ("all passed", PASSING, True, (2, 0, [(1200, "Suite.First"), (30, "Suite.Second")])),
            ("one failed", FAILING, False, (1, 1, [(1200, "Suite.First"), (45000, "Suite.Second")])),
            # Killed at its time-out after a clean summary line of a run before.
            ("entry failed after a clean summary", PASSING, False, (2, 1, [(1200, "Suite.First"), (30, "Suite.Second")])),
            ("not a GoogleTest run, passed", "PASS indicator\n", True, (1, 0, [])),
            ("crashed before any summary", "7: [ RUN      ] Suite.First\n", False, (0, 1, [])),
        ]
        for what, output, ended_well, expected in cases:
            with self.subTest(what):
                self.assertEqual(win_tests.count_tests(output, ended_well), expected)


class SerialEntries(unittest.TestCase):
    def test_an_entry_marked_serial_runs_after_the_others_with_none_beside_it(self):
        lock = threading.Lock()
        running, seen = set(), []
        started_both = threading.Barrier(2, timeout=30)

        def run_entry(scheduler, worker, entry):
            with lock:
                running.add(entry["name"])
                seen.append((entry["name"], set(running) - {entry["name"]}))
            if entry["name"] in ("a", "b"):
                started_both.wait()  # two plain entries side by side: the pool really is parallel
            with lock:
                running.discard(entry["name"])
                scheduler.results.append((entry["name"], True, 0, 1, 0, []))

        entries = [{"name": n, "timeout": 1, "dpi": 96, "serial": n == "menu"} for n in ("menu", "a", "b")]
        with tempfile.TemporaryDirectory() as build:
            scheduler = win_tests.Scheduler(build, 2, entries)
            scheduler.run_entry = lambda worker, entry: run_entry(scheduler, worker, entry)
            self.assertTrue(scheduler.run())
        self.assertEqual(seen[-1], ("menu", set()))
        self.assertEqual(sorted(name for name, _ in seen[:2]), ["a", "b"])


if __name__ == "__main__":
    unittest.main()
