"""Running a release check against broken copies of the release, for the
tests of the checks (test_manifests.py, test_release.py)."""
import os
import shutil
import sys
import tempfile


def uncaught(dist, version, cases, check):
    """For each (name, breakage, expected word) of `cases`: breaks a copy of
    the release folder with breakage(copy, version) and runs check(copy).
    The failures: cases whose problems name no `expected` (any case)."""
    failures = []
    for name, breakage, expected in cases:
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "dist")
            shutil.copytree(dist, copy)
            breakage(copy, version)
            problems = check(copy)
        if not any(expected.lower() in p.lower() for p in problems):
            failures.append(f"{name}: not caught (reported: {problems or 'nothing'})")
    return failures


def finish(failures, passed):
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print(passed)
