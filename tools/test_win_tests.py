"""How tools/win-tests.py counts an entry's tests from its ctest output."""
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("win_tests", os.path.join(HERE, "win-tests.py"))
win_tests = importlib.util.module_from_spec(spec)
spec.loader.exec_module(win_tests)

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


if __name__ == "__main__":
    unittest.main()
