#!/usr/bin/env python3
"""`make test`: every stage (native, win, dist, clang), each run whatever the
others gave, then each stage's result, the slowest tests and, alone on the
last line, "N passed, N failed" for the whole run. The native stage runs
first; then the release package and the second compiler, which mostly
compile, run one after the other beside the Windows side, which mostly waits.

    tools/test-all.py      (MAKE, BUILD and JOBS from the environment)

A stage's output is kept in BUILD/logs/stage-NAME.log and shown as it comes;
the output of the stages that ran beside the Windows side follows its own.
Counts: the native stage's ctest entries; the Windows side's GoogleTest cases
(tools/win-tests.py); one each for the release package and the second
compiler. A stage that ends without counts (its build failed) counts as one
failure. The exit code is 0 only when every stage passed.
"""
import os
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES = ["native", "win", "dist", "clang"]
BESIDE_WIN = ["dist", "clang"]
SLOWEST = 10
CTEST_SUMMARY = re.compile(r"^\d+% tests passed, (\d+) tests? failed out of (\d+)", re.M)
CTEST_TIME = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) .*?([\d.]+) sec$", re.M)
GTEST_PASSED = re.compile(r"^\[  PASSED  \] (\d+) tests?\.", re.M)
GTEST_FAILED = re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below", re.M)
GTEST_TIME = re.compile(r"^\[ +(?:OK|FAILED) +\] (\S+) \((\d+) ms\)$", re.M)


def show_while_running(path, process):
    """Copies the log to the terminal as it grows, until the process ends.
    Through a file, not a pipe: a Wine helper that outlives its test would
    hold a pipe open."""
    with open(path, "rb") as log:
        while True:
            ended = process.poll() is not None
            chunk = log.read()
            if chunk:
                sys.stdout.buffer.write(chunk)
                sys.stdout.flush()
            if ended and not chunk:
                return
            if not chunk:
                time.sleep(0.2)


def run_stage(stage, logs, make, build, show=True):
    path = os.path.join(logs, "stage-%s.log" % stage)
    with open(path, "wb") as log:
        process = subprocess.Popen([make, "--no-print-directory", "BUILD=" + build, "test-" + stage], cwd=ROOT,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    shower = threading.Thread(target=show_while_running, args=(path, process)) if show else None
    if shower:
        shower.start()
    try:
        rc = process.wait()
    except KeyboardInterrupt:
        process.terminate()
        process.wait()
        raise
    finally:
        if shower:
            shower.join()
    with open(path, errors="replace") as f:
        return rc, f.read()


class Beside(threading.Thread):
    """Stages run one after the other in the background, output kept."""

    def __init__(self, stages, logs, make, build):
        super().__init__()
        self.stages, self.logs, self.make, self.build = stages, logs, make, build
        self.results = {}

    def run(self):
        for stage in self.stages:
            start = time.monotonic()
            rc, output = run_stage(stage, self.logs, self.make, self.build, show=False)
            self.results[stage] = (rc, output, time.monotonic() - start)


def counts(stage, rc, output, logs):
    """(passed, failed, [(seconds, name)]) of a stage."""
    if stage == "native":
        found = CTEST_SUMMARY.findall(output)
        times = [(float(s), n) for n, s in CTEST_TIME.findall(output)]
        if found:
            failed, total = map(int, found[-1])
            return total - failed, failed, times
    elif stage == "win":
        results = os.path.join(logs, "win-results.txt")
        if os.path.exists(results):
            with open(results) as f:
                lines = f.read().splitlines()
            passed = int(lines[0].split()[1])
            failed = int(lines[1].split()[1])
            times = [(int(ms) / 1000, name) for ms, name in (l.split(None, 1) for l in lines[2:])]
            return passed, failed, times
        passed = sum(int(n) for n in GTEST_PASSED.findall(output))
        failed = sum(int(n) for n in GTEST_FAILED.findall(output))
        if passed or failed:
            times = [(int(ms) / 1000, n) for n, ms in GTEST_TIME.findall(output)]
            return passed, failed + (1 if rc and not failed else 0), times
    return (1, 0, []) if rc == 0 else (0, 1, [])


def main():
    make = os.environ.get("MAKE", "make")
    build = os.environ.get("BUILD", "build")
    logs = os.path.join(ROOT, build, "logs") if not os.path.isabs(build) else os.path.join(build, "logs")
    os.makedirs(logs, exist_ok=True)
    try:
        os.remove(os.path.join(logs, "win-results.txt"))
    except FileNotFoundError:
        pass

    started = time.monotonic()
    ran = {}
    beside = None
    for stage in [s for s in STAGES if s not in BESIDE_WIN]:
        if stage == "win":
            beside = Beside(BESIDE_WIN, logs, make, build)
            beside.start()
        print("==== make test-%s ====" % stage, flush=True)
        stage_start = time.monotonic()
        rc, output = run_stage(stage, logs, make, build)
        ran[stage] = (rc, output, time.monotonic() - stage_start)
    if beside:
        beside.join()
        for stage in BESIDE_WIN:
            rc, output, seconds = beside.results[stage]
            print("==== make test-%s (ran beside the Windows side) ====" % stage)
            sys.stdout.write(output)
            ran[stage] = (rc, output, seconds)
    sys.stdout.flush()

    summary = []
    for stage in STAGES:
        rc, output, seconds = ran[stage]
        passed, failed, times = counts(stage, rc, output, logs)
        if rc != 0 and failed == 0:
            failed = 1  # the stage failed outside any test it counts
        summary.append((stage, rc, seconds, passed, failed, times))

    print("\n==== make test: results by stage (%.0f s in all) ====" % (time.monotonic() - started))
    for stage, rc, seconds, passed, failed, _ in summary:
        print("  test-%-7s %-7s %5d passed, %d failed  (%.0f s)"
              % (stage, "passed" if rc == 0 else "FAILED", passed, failed, seconds))
    slow = sorted(((s, stage, n) for stage, _, _, _, _, times in summary for s, n in times), reverse=True)
    if slow:
        print("Slowest tests:")
        for seconds, stage, name in slow[:SLOWEST]:
            print("  %7.1f s  %s  %s" % (seconds, stage, name))
    total_passed = sum(r[3] for r in summary)
    total_failed = sum(r[4] for r in summary)
    print("%d passed, %d failed" % (total_passed, total_failed), flush=True)
    return 0 if all(r[1] == 0 for r in summary) else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
