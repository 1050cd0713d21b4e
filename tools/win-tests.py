#!/usr/bin/env python3
"""Runs the Windows-side ctest entries in several Wine sessions at once.

    tools/win-tests.py BUILD_DIR [--sessions N]

Each worker has a prefix of its own (BUILD_DIR/wineprefix-K, set up by its
first session and reused) and starts a new tools/wine-session.sh (its own
Xvfb, compositor and wineserver) for every entry it takes, at the DPI the
entry needs (label dpi144: 144, else 96). Entries are handed out longest
first, by the times of the last run (BUILD_DIR/logs/win-test-times.txt), else
by their time-outs. Entries with ctest's RUN_SERIAL property run after the
others, one at a time with no other session beside them. Each entry's output is kept in BUILD_DIR/logs/win-entries/
and shown whole when it fails.

At the end it writes BUILD_DIR/logs/win-results.txt: a line "passed N" and a
line "failed N" (GoogleTest cases; an entry that is not a GoogleTest run, or
that ended without its summary, counts as one), then one line per test,
"MILLISECONDS NAME". The exit code is 0 when every entry passed.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# GoogleTest's lines, as ctest --verbose shows them (after "NUMBER: ").
PASSED = re.compile(r"^(?:\d+: )?\[  PASSED  \] (\d+) tests?\.", re.M)
FAILED = re.compile(r"^(?:\d+: )?\[  FAILED  \] (\d+) tests?, listed below", re.M)
TEST_TIME = re.compile(r"^(?:\d+: )?\[ +(?:OK|FAILED) +\] (\S+) \((\d+) ms\)$", re.M)


def default_sessions():
    # Most of a Windows-side test is waiting (for time-outs, timers, a reader
    # pass), so a session keeps less than a core busy on average: three
    # sessions for every four cores, at least two.
    return max(2, (os.cpu_count() or 2) * 3 // 4)


def read_entries(win_build):
    listing = subprocess.run(["ctest", "--test-dir", win_build, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    entries = []
    for test in json.loads(listing)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = props.get("LABELS", [])
        entries.append({"name": test["name"], "timeout": float(props.get("TIMEOUT", 1500)),
                        "dpi": 144 if "dpi144" in labels else 96, "serial": bool(props.get("RUN_SERIAL"))})
    return entries


def read_times(path):
    times = {}
    try:
        with open(path) as f:
            for line in f:
                seconds, name = line.split(None, 1)
                times[name.strip()] = float(seconds)
    except (OSError, ValueError):
        pass
    return times


def count_tests(output, ended_well):
    """(passed, failed, [(ms, name)]) from an entry's output."""
    times = [(int(ms), name) for name, ms in TEST_TIME.findall(output)]
    passed = sum(int(n) for n in PASSED.findall(output))
    failed = sum(int(n) for n in FAILED.findall(output))
    if passed == 0 and failed == 0:
        return (1, 0, times) if ended_well else (0, 1, times)
    if not ended_well and failed == 0:
        failed = 1  # the run's summary says nothing failed, yet the entry did
    return passed, failed, times


class Scheduler:
    def __init__(self, build, sessions, entries):
        self.build = build
        self.sessions = sessions
        self.queue = list(entries)
        self.total = len(entries)
        self.lock = threading.Lock()
        self.running = {}
        self.stopping = False
        self.results = []
        self.out_dir = os.path.join(build, "logs", "win-entries")
        os.makedirs(self.out_dir, exist_ok=True)

    def take(self):
        with self.lock:
            if self.stopping or not self.queue:
                return None
            return self.queue.pop(0)

    def run_entry(self, worker, entry):
        name = entry["name"]
        out_path = os.path.join(self.out_dir, name + ".out")
        command = [os.path.join(ROOT, "tools", "wine-session.sh"),
                   "--prefix", os.path.join(self.build, "wineprefix-%d" % worker),
                   "--dpi", str(entry["dpi"]), "--",
                   "ctest", "--test-dir", os.path.join(self.build, "win"), "--verbose",
                   "-R", "^" + re.escape(name) + "$"]
        start = time.monotonic()
        with open(out_path, "w") as out:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=ROOT)
            with self.lock:
                if self.stopping:
                    process.terminate()
                self.running[worker] = process
            rc = process.wait()
            with self.lock:
                del self.running[worker]
        seconds = time.monotonic() - start
        with open(out_path, errors="replace") as f:
            output = f.read()
        # ctest ends with 0 for a skipped entry too: a skip here means the
        # session was not what the entry needs, which is a fault of this run.
        ok = rc == 0 and "***Skipped" not in output
        passed, failed, times = count_tests(output, ok)
        with self.lock:
            self.results.append((name, ok, seconds, passed, failed, times))
            done = len(self.results)
            verdict = "passed" if ok else "FAILED (exit code %d)" % rc
            if not ok:
                sys.stdout.write("---- %s (session %d) ----\n%s---- end of %s ----\n" % (name, worker, output, name))
            print("[%d/%d] %s %s in %.0f s (session %d, %d passed, %d failed)"
                  % (done, self.total, name, verdict, seconds, worker, passed, failed), flush=True)

    def worker(self, worker):
        while True:
            entry = self.take()
            if entry is None:
                return
            self.run_entry(worker, entry)

    def stop(self, *_):
        with self.lock:
            self.stopping = True
            for process in self.running.values():
                # wine-session.sh stops what it started when it ends.
                process.terminate()

    def run(self):
        alone = [e for e in self.queue if e["serial"]]
        self.queue = [e for e in self.queue if not e["serial"]]
        threads = [threading.Thread(target=self.worker, args=(k,)) for k in range(1, self.sessions + 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        with self.lock:
            self.queue = alone
        self.worker(1)
        return not self.stopping and len(self.results) == self.total and all(r[1] for r in self.results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--sessions", type=int, default=int(os.environ.get("WIN_TEST_SESSIONS") or 0)
                        or default_sessions())
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    entries = read_entries(os.path.join(build, "win"))
    times_path = os.path.join(build, "logs", "win-test-times.txt")
    known = read_times(times_path)
    entries.sort(key=lambda e: known.get(e["name"], e["timeout"]), reverse=True)
    sessions = max(1, min(args.sessions, len(entries)))
    print("win-tests: %d entries in %d Wine sessions at once" % (len(entries), sessions), flush=True)

    scheduler = Scheduler(build, sessions, entries)
    signal.signal(signal.SIGINT, scheduler.stop)
    signal.signal(signal.SIGTERM, scheduler.stop)
    started = time.monotonic()
    ok = scheduler.run()

    results = scheduler.results
    if not scheduler.stopping:
        with open(times_path, "w") as f:
            for name, _, seconds, *_ in results:
                f.write("%.1f %s\n" % (seconds, name))
    passed = sum(r[3] for r in results)
    failed = sum(r[4] for r in results) + (scheduler.total - len(results))
    with open(os.path.join(build, "logs", "win-results.txt"), "w") as f:
        f.write("passed %d\nfailed %d\n" % (passed, failed))
        for *_, times in results:
            for ms, name in times:
                f.write("%d %s\n" % (ms, name))
    bad = [r[0] for r in results if not r[1]]
    print("win-tests: %d entries in %.0f s; %d tests passed, %d failed%s"
          % (len(results), time.monotonic() - started, passed, failed,
             ("; failed entries: " + " ".join(bad)) if bad else ""), flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
