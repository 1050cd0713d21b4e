#!/usr/bin/env bash
# `make bench`: measures the program on the two-monitor test desktop (one
# primary and two secondary taskbars) beside two baselines measured the same
# way in the same run, runs the native microbenchmarks, prints the figures
# and writes docs/benchmarks.md. No thresholds: the figures are the result.
#
# BENCH_SECONDS (default 20) is the length of each CPU window and BENCH_ROUNDS
# (default 5) the number of rounds of them: about 25 minutes in all.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
out=$build/bench
rm -rf "$out"
mkdir -p "$out"

# Native microbenchmarks: a Release build of the decisions with Google Benchmark.
cmake -S "$root/tools/bench/native" -B "$build/bench-native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/bench-native" -j "${JOBS:-3}" >/dev/null
"$build/bench-native/decision_bench" --benchmark_out="$out/native.json" --benchmark_out_format=json \
  --benchmark_min_time=0.5 >"$out/native.txt" 2>&1

export BENCH_OUT=$out BENCH_WIN=$build/win BENCH_SECONDS=${BENCH_SECONDS:-20}
BUILD=$build "$root/tools/desktop/session.sh" -- "$root/tools/bench/measure.sh"

# Allocations per idle refresh: the in-process test program's counting test,
# whose replaced global allocator counts the UI thread's allocations over 100
# refreshes with nothing changing (a count, not a time).
rm -f "$out/idle-allocations.xml"
"$root/tools/wine-session.sh" --prefix "$build/wineprefix" -- "$root/tools/wine-run.sh" "$build/win/win_tests.exe" \
  --gtest_filter=IdleCost.IdleRefreshesAllocateNothing "--gtest_output=xml:Z:$out/idle-allocations.xml" \
  >"$out/idle-allocations.log" 2>&1 || echo "the idle allocation count failed: $out/idle-allocations.log" >&2
/usr/bin/python3 - "$out/idle-allocations.xml" >>"$out/results.txt" <<'PY' || true
import sys
import xml.etree.ElementTree as ET
case = ET.parse(sys.argv[1]).getroot().find(".//testcase")
values = dict(case.attrib)
values.update({p.get("name"): p.get("value") for p in case.iter("property")})
for name in ("idle_refresh_allocations", "idle_refreshes"):
    if name in values:
        print(f"{name}={values[name]}")
PY

stat -c 'exe_bytes=%s' "$build/win/Vornik.Kestrola.exe" >>"$out/results.txt"
/usr/bin/python3 "$root/tools/bench/exe_contributors.py" "$build/win/Vornik.Kestrola.exe" \
  "$out/exe_contributors.txt" "$build/win/exe/Vornik.Kestrola.map" >>"$out/results.txt"
/usr/bin/python3 "$root/tools/bench/report.py" "$out" "$root/docs/benchmarks.md"
