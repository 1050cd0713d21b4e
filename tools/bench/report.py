#!/usr/bin/python3
"""Formats the figures of `make bench`: prints them and writes docs/benchmarks.md.

    report.py BENCH_DIR MARKDOWN_FILE
"""
import json
import os
import platform
import subprocess
import sys


def read_results(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                values[key] = value
    return values


def number(values, key):
    try:
        return float(values[key])
    except (KeyError, ValueError):
        return None


def fmt(value, unit="", digits=2):
    if value is None:
        return "not measured"
    return f"{value:.{digits}f}{unit}"


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return "unknown"


def growth_per_1000(values, name):
    first, last = values.get(f"after100_{name}"), values.get(f"after10000_{name}")
    if first is None or last is None or "unavailable" in (first, last):
        return "unavailable under Wine"
    try:
        return f"{(float(last) - float(first)) / 9.9:+.1f} (from {first} to {last})"
    except ValueError:
        return "unavailable under Wine"


README_FIGURES = (
    "Idle CPU, desktop in front: the program", "Idle CPU, application in front: the program",
    "Idle CPU, desktop in front: program over minimal client",
    "Idle CPU, application in front: program over minimal client",
    "Idle CPU, desktop in front: program over minimal client holding the renderer's device",
    "Idle CPU, application in front: program over minimal client holding the renderer's device",
    "Idle CPU, desktop in front: the program's own threads over the device-holding client's",
    "Idle CPU, application in front: the program's own threads over the device-holding client's",
    "Wineserver requests per second of the UI thread, desktop in front: the program",
    "Wineserver requests per second of the UI thread, application in front: the program",
    "Executable size, stripped",
    "UI Automation calls per reader pass", "UI Automation calls per minute, program idle",
    "Presentations per minute, nothing changing", "Presentations per minute, hovering",
    "Click to new label on screen", "Growth per 1 000 reader passes: private bytes",
    "Growth per 1 000 reader passes: handles", "Native: TrayLayoutOf200Elements",
    "Native: IdleRefreshOfTwoOverlays", "Native: NewSnapshotRefreshOfTwoOverlays", "Executable size",
    "Allocations per idle refresh",
)


def update_readme(readme, rows):
    """Replaces the table between the bench markers of the README."""
    start, end = "<!-- bench:start -->", "<!-- bench:end -->"
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    if start not in text or end not in text:
        return
    table = ["| Figure | Value |", "|---|---|"]
    table += [f"| {what} | {figure} |" for what, figure, _ in rows if what in README_FIGURES]
    before, rest = text.split(start, 1)
    after = rest.split(end, 1)[1]
    with open(readme, "w", encoding="utf-8") as f:
        f.write(before + start + "\n" + "\n".join(table) + "\n" + end + after)


def target_lines(states, rounds, v, per_refresh):
    """The idle targets, each with this run's figure and whether it is met."""
    lines = []

    def judge(what, value, limit, unit):
        if value is None:
            lines.append(f"{what}: not measured (target <= {limit:g}{unit})")
        else:
            verdict = "met" if value <= limit + 1e-9 else "NOT met"
            lines.append(f"{what}: {value:.2f}{unit}, target <= {limit:g}{unit}: {verdict}")

    for state, label in states:
        minimal_rps = number(v, f"{state}_minimal_ui_requests_per_second")
        program_rps = number(v, f"{state}_program_ui_requests_per_second")
        judge(f"UI-thread requests over the minimal client's, {label}",
              program_rps / minimal_rps if minimal_rps and program_rps is not None else None, 1.02, "x")
        program, base = rounds(state, "program"), rounds(state, "minimal_renderer")
        ratios = sorted(p / b for p, b in zip(program, base) if b > 0)
        # The ratio of the means: a single round divides by one short window,
        # whose wineserver share swings with whatever else the server serves.
        pooled = sum(program) / sum(base) if ratios and sum(base) > 0 else None
        judge(f"Idle CPU over the minimal client holding the device, {label} (ratio of the means over "
              f"{len(ratios)} rounds; per round median {ratios[len(ratios) // 2]:.2f}, "
              f"spread {ratios[0]:.2f}-{ratios[-1]:.2f})" if ratios else
              f"Idle CPU over the minimal client holding the device, {label}", pooled, 1.05, "x")
    judge("Allocations per idle refresh", per_refresh, 0, "")
    return lines


def main():
    bench_dir, markdown = sys.argv[1], sys.argv[2]
    v = read_results(os.path.join(bench_dir, "results.txt"))
    seconds = os.environ.get("BENCH_SECONDS", "20")
    rows = []

    def row(what, figure, note=""):
        rows.append((what, figure, note))

    states = (("desktop", "desktop in front"), ("application", "application in front"))
    subjects = (("idle_loop", "idle Wine GUI loop, 100 ms timer"),
                ("floor", "reader-only client"),
                ("minimal", "minimal client: real reader + only the calls a refresh needs"),
                ("minimal_renderer", "minimal client holding the renderer's device: the same + one Direct2D "
                                     "render target kept, as the program keeps it"),
                ("program", "the program"))

    def rounds(state, subject, kind="total"):
        found = []
        for r in range(1, 100):
            value = number(v, f"{state}_r{r}_{subject}_{kind}_cpu_percent")
            if value is None:
                break
            found.append(value)
        return found

    def spread(values, unit, digits):
        if not values:
            return "not measured"
        mean = sum(values) / len(values)
        return f"{mean:.{digits}f}{unit} [{min(values):.{digits}f}–{max(values):.{digits}f}]"

    ratio_lines = []
    for state, state_label in states:
        for subject, label in subjects:
            row(f"Idle CPU, {state_label}: {label}", spread(rounds(state, subject), " %", 3),
                "mean [min–max] over the rounds; process + wineserver")
        program = rounds(state, "program")
        for subject, label in (("minimal", "minimal client"),
                               ("minimal_renderer", "minimal client holding the renderer's device"),
                               ("floor", "reader-only client"), ("idle_loop", "idle loop")):
            base = rounds(state, subject)
            ratios = [p / b for p, b in zip(program, base) if b > 0]
            row(f"Idle CPU, {state_label}: program over {label}", spread(ratios, "x", 2),
                "per round, mean [min–max]")
            if subject.startswith("minimal") and ratios:
                ratio_lines.append(f"program over {label}, {state_label}: {sum(ratios) / len(ratios):.2f}x")
        own, base = rounds(state, "program", "process"), rounds(state, "minimal_renderer", "process")
        row(f"Idle CPU, {state_label}: the program's own threads over the device-holding client's",
            fmt(sum(own) / sum(base) if own and sum(base) > 0 else None, "x", 2),
            "ratio of the means over the rounds, without the wineserver's share")
        minimal_rps = number(v, f"{state}_minimal_ui_requests_per_second")
        program_rps = number(v, f"{state}_program_ui_requests_per_second")
        row(f"Wineserver requests per second of the UI thread, {state_label}: minimal client",
            fmt(minimal_rps, "", 1), "request lines of that thread in the server's -d1 trace")
        request_ratio = None if not minimal_rps or program_rps is None else program_rps / minimal_rps
        row(f"Wineserver requests per second of the UI thread, {state_label}: the program",
            "not measured" if program_rps is None else
            f"{program_rps:.1f} ({fmt(request_ratio, 'x')} the minimal client)",
            "request lines of that thread in the server's -d1 trace")
        if minimal_rps and program_rps is not None:
            ratio_lines.append(f"program over minimal client in UI-thread requests, {state_label}: "
                               f"{program_rps / minimal_rps:.2f}x")
    allocations, refreshes = number(v, "idle_refresh_allocations"), number(v, "idle_refreshes")
    per_refresh = None if allocations is None or not refreshes else allocations / refreshes
    row("Allocations per idle refresh", fmt(per_refresh, "", 2),
        f"UI thread, {fmt(allocations, '', 0)} over {fmt(refreshes, '', 0)} refreshes with two overlays shown; "
        "counted by the in-process test program's replaced global allocator")
    targets = target_lines(states, rounds, v, per_refresh)
    for line in ratio_lines + targets:
        print(line)
    row("UI Automation calls per reader pass", v.get("calls_per_pass", "not measured"),
        ", ".join(f"{k[len('calls_per_pass_'):]} {val}" for k, val in v.items() if k.startswith("calls_per_pass_")))
    row("UI Automation calls per minute, program idle", v.get("program_calls_per_minute_idle", "not measured"),
        "all three taskbars, every process-visible call counted by the double")
    idle_second, burst_second = number(v, "idle_second_calls"), number(v, "burst_second_calls")
    row("UI Automation calls per minute, reader idle", fmt(None if idle_second is None else idle_second * 60, "", 0),
        f"{v.get('idle_second_passes')} passes in one second, {v.get('idle_second_notices')} notices to the UI thread")
    row("UI Automation calls in the second after a wake", v.get("burst_second_calls", "not measured"),
        f"{v.get('burst_second_passes')} passes (one at once, six 50 ms apart, then idle), "
        f"{v.get('burst_second_notices')} notices (nothing changed)")
    row("Presentations per minute, nothing changing", v.get("presentations_per_minute_idle", "not measured"),
        "UpdateLayeredWindow calls of the program, counted by Wine's relay trace")
    row("Presentations per minute, hovering", v.get("presentations_per_minute_hovering_after_enter", "not measured"),
        f"{v.get('presentations_hover_enter')} on entering and resting 10 s, "
        f"{v.get('presentations_hover_leave')} on leaving")
    p50, p95, top = number(v, "click_p50_ms"), number(v, "click_p95_ms"), number(v, "click_max_ms")
    row("Click to new label on screen",
        "not measured" if p50 is None else f"p50 {p50:.0f} ms, p95 {p95:.0f} ms, max {top:.0f} ms",
        f"{v.get('click_count')} clicks ({v.get('click_missed')} missed), screen pixels polled every ~1 ms; "
        "includes the test window's report and the shell's text change")
    row("Reader pass time (in-process, 3 taskbars)", fmt(number(v, "pass_ms"), " ms", 2), "mean of 9 899 passes")
    for name, label in (("private_bytes", "private bytes"), ("working_set", "working set"),
                        ("handles", "handles"), ("gdi_objects", "GDI objects"), ("user_objects", "USER objects")):
        row(f"Growth per 1 000 reader passes: {label}", growth_per_1000(v, name), "after 100 and after 10 000 passes")
    for taskbars in (1, 3, 6):
        for buttons in (10, 100, 300):
            key = f"scale_t{taskbars}_b{buttons}"
            if f"{key}_pass_ms" not in v:
                continue
            row(f"Reader pass, {taskbars} secondary taskbar{'s' if taskbars > 1 else ''}, {buttons} buttons each",
                fmt(number(v, f"{key}_pass_ms"), " ms", 3),
                f"{v.get(key + '_calls')} UI Automation calls, {v.get(key + '_elements')} elements handed out"
                + ("" if v.get(key + "_found") == "1" else "; NOT everything found"))
    row("Double's objects alive after 10 000 passes, scanner released", v.get("live_objects_after_release", "?"), "")
    row("Program after the idle window: private bytes", v.get("program_private_bytes", "not measured"),
        f"working set {v.get('program_working_set')}, RSS {v.get('program_rss_kib')} KiB")
    row("Program after the idle window: handles", v.get("program_handles", "not measured"),
        f"GDI {v.get('program_gdi_objects')}, USER {v.get('program_user_objects')}")
    row("Program exit code on the quit request", v.get("program_exit_code", "?"), "")

    native_path = os.path.join(bench_dir, "native.json")
    if os.path.exists(native_path):
        with open(native_path, encoding="utf-8") as f:
            native = json.load(f)
        for bench in native.get("benchmarks", []):
            row(f"Native: {bench['name']}", f"{bench['cpu_time']:.0f} {bench['time_unit']}",
                "Google Benchmark, CPU time per decision")
    exe = number(v, "exe_bytes")
    stripped = number(v, "exe_stripped_bytes")
    row("Executable size", fmt(None if exe is None else exe / 1024, " KiB", 0),
        f"{v.get('exe_bytes')} bytes as built; stripped {v.get('exe_stripped_bytes')} bytes")
    row("Executable size, stripped", fmt(None if stripped is None else stripped / 1024, " KiB", 0),
        f"{v.get('exe_stripped_bytes')} bytes")

    lines = [
        "# Benchmarks",
        "",
        "Written by `make bench` (tools/bench/). Measured on the test desktop: two monitors, one primary",
        "and two secondary taskbars (fake shell) and the UI Automation double, under "
        f"{wine_version()} on {platform.machine()} Linux with {os.cpu_count()} logical CPUs shared with other work.",
        f"Idle CPU windows are {seconds} s each, one after the other in the same run, every subject in",
        "both foreground states (the desktop in front; an ordinary application window in front), in",
        "rounds with the order of the subjects rotated; CPU is the run time the scheduler accounts to",
        "the process's threads (/proc/PID/task/*/schedstat, in nanoseconds) plus the wineserver's in the",
        "window less its run time in a quiet window (desktop only). Percentages are of one core.",
        "There are no pass/fail thresholds.",
        "",
        "| Figure | Value | Notes |",
        "|---|---|---|",
    ]
    lines += [f"| {what} | {figure} | {note} |" for what, figure, note in rows]
    if ratio_lines:
        lines += ["", "```"] + ratio_lines + ["```"]
    if targets:
        lines += ["", "Targets, judged on this run's figures:", "", "```"] + targets + ["```"]
    if any(k.startswith("scale_") for k in v):
        lines += ["",
                  "The reader's pass against the size of the desktop (`bench_tool scale`, 200 passes each after 20",
                  "warm-up passes): the 24H2 taskbar shape, every taskbar (the primary and each secondary) with the",
                  "same number of application buttons. Every pass makes one search per taskbar whatever the count;",
                  "the primary's search returns its tray buttons only, so its application buttons cost nothing. What",
                  "grows is reading a secondary taskbar's search result: one element and three cached reads",
                  "(rectangle, off-screen flag, class name) per application button per secondary taskbar, all",
                  "in-process."]
    contributors = os.path.join(bench_dir, "exe_contributors.txt")
    if os.path.exists(contributors):
        with open(contributors, encoding="utf-8") as f:
            lines += ["", "What makes up the executable (bytes): its sections, then code and data by the archive they",
                      "came from and the largest functions, each input section the link kept counted with its",
                      "size in the link map (the shipped image is stripped):", "", "```"]
            lines += [line.rstrip() for line in f]
            lines += ["```"]
    lines += [
        "",
        "The minimal client (`bench_tool minimal`) runs the real reader thread and, on each 100 ms tick,",
        "only the calls an idle refresh needs: the message loop, the secondary taskbar walk, the",
        "foreground window once and, for an application in front, its rectangle (the full-screen rule:",
        "the window may come to cover its monitor without a foreground change), each taskbar's",
        "rectangle, visibility (style) and DPI, the z-order walk from each of its two shown layered",
        "windows, and the theme once a second; it does nothing on a reader notice. The UI Automation",
        "double counts calls with interlocked counters in its shared memory (no lock), so the",
        "reader-only and minimal baselines measure the reader, not the double.",
        "The minimal client holding the renderer's device (`bench_tool minimal-renderer`) is the same",
        "client whose two windows were drawn once through the program's Renderer, which keeps its",
        "Direct2D render target from then on, as the program does. Under Wine that target stands on",
        "wined3d and Mesa's llvmpipe: about 240 MB more resident memory and 20 threads instead of 2.",
        "They stay idle, yet on this machine a larger process pays more for the same system calls,",
        "so this baseline separates the refresh's own cost from the cost of holding the device.",
        "UI-thread requests are counted in a second phase with a wineserver started with -d1: every",
        "request line of the subject's UI thread over the trace window, divided by its length.",
        "An idle refresh of the program makes the minimal client's requests and, per overlay, finds",
        "the inputs of what it presented (snapshot, taskbar rectangle and DPI, layout, theme)",
        "unchanged and computes nothing more; what is left above the minimal client is the program's",
        "own code run cold after each 100 ms sleep.",
        "With nothing changing, the reader sends the UI thread no notice (the notices counted in the",
        "reader's idle and burst seconds), so the program's UI thread wakes only for its timer.",
        "",
        "GetGuiResources is not implemented by Wine, so GDI/USER object counts are unavailable; handles",
        "are counted by duplicating every handle value of the process (Wine answers GetProcessHandleCount",
        "with 0). Wine reports one foreground keyboard layout, so for the click figure the fake shell's",
        "indicator text alternates with every layout request the foreground test window receives.",
        "",
    ]
    text = "\n".join(lines)
    print(text)
    os.makedirs(os.path.dirname(markdown), exist_ok=True)
    with open(markdown, "w", encoding="utf-8") as f:
        f.write(text)
    update_readme(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(markdown))), "README.md"), rows)


if __name__ == "__main__":
    main()
