"""Inside a wine-session (ctest entry win.replay_report_lines): reports with
hostile strings and damaged lines, converted, are read back by the fake
shell's own scenario parser (replay_runner.exe --print-scenario). Hostile
strings must come back as the same strings in the same elements, with no
element, taskbar or attribute of their own; a damaged report must give the
elements of its good lines.

    report_lines_check.py BUILD_WIN
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)

import report_replay  # noqa: E402
from sample_reports import HOSTILE_NAMES, encode, report_lines  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))


def app_button(name, x):
    return f'    Button class="App {name}" name="{name}" id="{name}" fw=XAML [{x},1020 48x60]'


def windows(path):
    """The path on Wine's drive Z:, the Unix root. Nothing here reads a Wine
    program's output through a pipe: Wine's helper processes would keep it open."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def parsed(build, scenario_text, folder, label):
    path = os.path.join(folder, label + ".txt")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(scenario_text)
    windows_path = windows(path)
    env = dict(os.environ, WINE_RUN_LOG_DIR=folder, WINE_RUN_NAME=label)
    result = subprocess.run([os.path.join(ROOT, "tools", "wine-run.sh"), os.path.join(build, "replay_runner.exe"),
                             "--print-scenario", windows_path], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, label + ".log"), encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\r\n") for line in f if not line.startswith(("0", "wine:")) or line.startswith("  ")]
    return result.returncode, [line for line in lines if line.lstrip().startswith(("monitor", "taskbar", "element"))]


def main():
    build = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        # Hostile strings: each one in the class, name and id of its own element.
        names = HOSTILE_NAMES
        report = encode(report_lines(secondary_elements=[app_button(n, 1000 + 48 * i) for i, n in enumerate(names)]))
        replay = report_replay.convert(report)
        rc, lines = parsed(build, replay.scenario, folder, "hostile")
        taskbars = [line for line in lines if line.startswith("taskbar")]
        elements = [line for line in lines if line.lstrip().startswith("element")]
        if rc != 0 or len(taskbars) != 2 or len(elements) != 3 + len(names):
            failures.append(f"hostile: parser gave {rc}, {len(taskbars)} taskbars and {len(elements)} elements: "
                            + "\n".join(lines))
        for name in names:
            quoted = report_replay.quote(name)
            want = f'  element type=50000 class={report_replay.quote("App " + name)} name={quoted} id={quoted}'
            if not any(line.startswith(want + " fw=") for line in elements):
                failures.append(f"hostile: no element reads back as {want}")
        if any("ref" in line and "evil" in line and "name=" not in line for line in lines) or \
                any(line.startswith("taskbar") and "evil" in line for line in lines):
            failures.append("hostile: a string became an attribute or a taskbar")

        # Damaged lines: a cut element, hand-typed words, a bad byte.
        good = [app_button("kept", 1000), app_button("cut", 1048), app_button("also", 1096)]
        damaged = report_lines(secondary_elements=good)
        damaged[damaged.index(good[1])] = good[1][:50]
        damaged.insert(5, "hand-typed words")
        replay = report_replay.convert(encode(damaged))
        rc, lines = parsed(build, replay.scenario, folder, "damaged")
        names_read = [line for line in lines if 'name="kept"' in line or 'name="also"' in line]
        if rc != 0 or len(names_read) != 2 or any('name="cut"' in line for line in lines):
            failures.append(f"damaged: parser gave {rc}: " + "\n".join(lines))
        if len(replay.skipped) != 2 or "line 6:" not in replay.skipped[0]:
            failures.append(f"damaged: skipped lines named as {replay.skipped}")

        # A scenario naming monitors the desktop does not have: the shell
        # refuses it rather than show taskbars on another screen layout.
        path = os.path.join(folder, "elsewhere.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("monitor rect=0,0,1280,1024 primary\nmonitor rect=1280,0,2560,1024\n"
                    "taskbar t secondary rect=1280,976,2560,1024\n")
        env = dict(os.environ, WINE_RUN_LOG_DIR=folder, WINE_RUN_NAME="elsewhere")
        rc = subprocess.run([os.path.join(ROOT, "tools", "wine-run.sh"), os.path.join(build, "replay_runner.exe"),
                             "--scenario", windows(path), "--out", windows(folder)], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        with open(os.path.join(folder, "elsewhere.log"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        if rc == 0 or "not the scenario's" not in log:
            failures.append(f"monitors: the shell started on a desktop without the scenario's monitors ({rc}): {log}")

    for failure in failures:
        print("FAIL " + failure)
    print("PASS" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
