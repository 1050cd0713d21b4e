#!/usr/bin/env bash
# `make bench`: measures the program on the two-monitor test desktop (one
# primary and two secondary taskbars) beside two baselines measured the same
# way in the same run, runs the native microbenchmarks, prints the figures
# and writes docs/benchmarks.md. No thresholds: the figures are the result.
#
# BENCH_SECONDS (default 60) is the length of each CPU window.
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

export BENCH_OUT=$out BENCH_WIN=$build/win BENCH_SECONDS=${BENCH_SECONDS:-60}
BUILD=$build "$root/tools/desktop/session.sh" -- "$root/tools/bench/measure.sh"

stat -c 'exe_bytes=%s' "$build/win/Vornik.Kestrola.exe" >>"$out/results.txt"
/usr/bin/python3 "$root/tools/bench/exe_contributors.py" "$build/win/Vornik.Kestrola.exe" \
  "$out/exe_contributors.txt" >>"$out/results.txt"
/usr/bin/python3 "$root/tools/bench/report.py" "$out" "$root/docs/benchmarks.md"
