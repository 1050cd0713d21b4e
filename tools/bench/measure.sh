#!/usr/bin/env bash
# Inside the two-monitor desktop session (tools/desktop/session.sh): the
# measurements of `make bench` that need Wine. Appends `name=value` lines to
# $BENCH_OUT/results.txt.
#
# CPU is process CPU time (the scheduler's run time of its threads) over
# BENCH_SECONDS after a warm-up, plus the wineserver's share: the server's CPU
# time in the same window less its CPU time in a quiet window with only the
# desktop running.
set -euo pipefail
# It writes the prefix's registry and starts programs in it: only inside the
# desktop session's own prefix.
. "$(dirname "$0")/../session-guard.sh"
require_test_session measure "measure: use make bench."
out=$BENCH_OUT
win=$BENCH_WIN
seconds=$BENCH_SECONDS
results=$out/results.txt
root=$(cd "$(dirname "$0")/../.." && pwd)
warmup=5
tool="$win/bench_tool.exe"
pids=()
cleanup() {
  local rc=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  touch "$out/stop"
  exit $rc
}
trap cleanup EXIT

record() { echo "$1=$2" | tee -a "$results"; }

# CPU time of a Linux process in nanoseconds: the run time the scheduler
# accounts to each of its threads. utime and stime are sampled at the clock
# tick (10 ms), coarser than an idle subject's whole window.
cpu_ns() {
  local sum=0 file run
  for file in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$file" 2>/dev/null || continue
    sum=$((sum + run))
  done
  echo "$sum"
}

server_pid() {
  local pid
  for pid in $(pgrep -x 'wineserver64|wineserver'); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"; return 0
    fi
  done
  return 1
}

# The Linux process that runs a Windows program of this prefix, by the
# program's file name in its command line.
program_pid() {
  local name=$1 pid deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    for pid in $(pgrep -f "$name"); do
      if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
        echo "$pid"; return 0
      fi
    done
    sleep 0.1
  done
  echo "no process for $name" >&2
  return 1
}

# CPU share of one core in per cent over the window, from nanoseconds.
percent() { awk -v t="$1" -v s="$seconds" 'BEGIN { printf "%.4f", 100 * t / 1e9 / s }'; }

winpath() { winepath -w "$1"; }

wine "$tool" desktop "$(winpath "$out/ready")" "$(winpath "$out/stop")" </dev/null >"$out/desktop.log" 2>&1 &
pids+=($!)
deadline=$((SECONDS + 60))
until [ -e "$out/ready" ]; do
  [ $SECONDS -lt $deadline ] && kill -0 "${pids[0]}" 2>/dev/null || { cat "$out/desktop.log"; echo "the test desktop did not come up" >&2; exit 1; }
  sleep 0.1
done
server=$(server_pid)

# Quiet window: the desktop alone.
s0=$(cpu_ns "$server"); sleep "$seconds"; s1=$(cpu_ns "$server")
quiet=$((s1 - s0))
record quiet_server_cpu_percent "$(percent $quiet)"

# One CPU window for a subject already running as Linux process $1.
measure_window() {
  local label=$1 pid=$2 p0 p1 s0 s1
  sleep "$warmup"
  # The hook starts Wine processes of its own: before the window, not in it.
  [ -n "${3:-}" ] && "$3" before
  p0=$(cpu_ns "$pid"); s0=$(cpu_ns "$server")
  sleep "$seconds"
  p1=$(cpu_ns "$pid"); s1=$(cpu_ns "$server")
  [ -n "${3:-}" ] && "$3" after
  record "${label}_process_cpu_percent" "$(percent $((p1 - p0)))"
  record "${label}_server_cpu_percent" "$(percent $((s1 - s0 - quiet)))"
  record "${label}_total_cpu_percent" "$(percent $((p1 - p0 + s1 - s0 - quiet)))"
}

life=$((warmup + seconds + 3))
rounds=${BENCH_ROUNDS:-5}

program_counts() {
  if [ "$1" = before ]; then
    wine "$tool" counts --reset </dev/null >/dev/null 2>&1
  else
    record program_calls_per_minute_idle \
      "$(wine "$tool" counts </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^calls_total=//p' |
         awk -v s="$seconds" '{ printf "%.0f", $1 * 60 / s }')"
  fi
}

# Starts one subject in the background; `runner` is its wine process and
# `subject_name` what its Linux process's command line holds.
start_subject() {
  case $1 in
    idle_loop) wine "$tool" idle-loop "$life" </dev/null >"$out/idle.log" 2>&1 & subject_name="bench_tool.exe idle-loop" ;;
    floor) wine "$tool" floor "$life" </dev/null >"$out/floor.log" 2>&1 & subject_name="bench_tool.exe floor" ;;
    minimal)
      rm -f "$out/minimal.tid"
      wine "$tool" minimal "$life" "$(winpath "$out/minimal.tid")" </dev/null >"$out/minimal.log" 2>&1 &
      # The blank keeps the pattern off "minimal-renderer".
      subject_name="bench_tool.exe minimal " ;;
    minimal_renderer)
      rm -f "$out/minimal.tid"
      wine "$tool" minimal-renderer "$life" "$(winpath "$out/minimal.tid")" </dev/null >"$out/minimal-renderer.log" 2>&1 &
      subject_name="bench_tool.exe minimal-renderer" ;;
    program) wine "$win/Vornik.Kestrola.exe" </dev/null >"$out/program.log" 2>&1 & subject_name=Vornik.Kestrola.exe ;;
  esac
  runner=$!
}

stop_subject() {
  if [ "$1" = program ]; then
    wine "$tool" quit-program </dev/null 2>/dev/null | tr -d '\r' >>"$out/quit.log" || true
  fi
  wait "$runner" || true
}

# An ordinary application window in front for the "application" state.
foreground_start() {
  rm -f "$out/fg-ready" "$out/fg-stop"
  wine "$tool" foreground "$(winpath "$out/fg-ready")" "$(winpath "$out/fg-stop")" </dev/null >"$out/fg.log" 2>&1 &
  fg_runner=$!
  pids+=($fg_runner)
  local deadline=$((SECONDS + 30))
  until [ -e "$out/fg-ready" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
}
foreground_stop() {
  touch "$out/fg-stop"
  wait "$fg_runner" || true
}

# CPU: every subject in both foreground states, `rounds` rounds, the order of
# the subjects rotated from round to round.
subjects=(idle_loop floor minimal minimal_renderer program)
first_program=1
for round in $(seq 1 "$rounds"); do
  for state in desktop application; do
    if [ "$state" = application ]; then foreground_start; fi
    for k in "${!subjects[@]}"; do
      subject=${subjects[$(((k + round - 1) % ${#subjects[@]}))]}
      start_subject "$subject"
      pid=$(program_pid "$subject_name")
      hook=""
      if [ "$subject" = program ] && [ "$first_program" = 1 ]; then hook=program_counts; fi
      measure_window "${state}_r${round}_${subject}" "$pid" "$hook"
      if [ "$subject" = program ] && [ "$first_program" = 1 ]; then
        first_program=0
        record program_rss_kib "$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")"
        wine "$tool" program-stats </dev/null 2>/dev/null | tr -d '\r' | tee -a "$results"
      fi
      stop_subject "$subject"
    done
    if [ "$state" = application ]; then foreground_stop; fi
  done
done
grep -h program_exit_code "$out/quit.log" | tail -1 | tee -a "$results" || true

# Presentations, counted from outside by Wine's relay trace of
# UpdateLayeredWindow alone (its own run: the trace costs time).
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d 'user32.UpdateLayeredWindow' /f >/dev/null 2>&1
WINEDEBUG=-all,+relay wine "$win/Vornik.Kestrola.exe" </dev/null >"$out/relay.log" 2>&1 &
runner=$!
presentations() { grep -c 'Call user32.UpdateLayeredWindow' "$out/relay.log" || true; }
overlay=""
deadline=$((SECONDS + 30))
while [ -z "$overlay" ] && [ $SECONDS -lt $deadline ]; do
  overlay=$(wine "$tool" overlay-rects </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^overlay=//p' | head -1)
done
if [ -n "$overlay" ]; then
  IFS=, read -r left top right bottom <<<"$overlay"
  xdotool mousemove 10 10
  sleep "$warmup"
  n0=$(presentations); sleep "$seconds"; n1=$(presentations)
  record presentations_per_minute_idle "$(awk -v n=$((n1 - n0)) -v s="$seconds" 'BEGIN { printf "%.1f", n * 60 / s }')"
  hover=10
  xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2))
  n0=$(presentations); sleep "$hover"; n1=$(presentations)
  xdotool mousemove 10 10
  sleep 1; n2=$(presentations)
  record presentations_hover_enter "$((n1 - n0))"
  record presentations_per_minute_hovering_after_enter "$(awk -v n=$((n1 - n0)) -v s="$hover" 'BEGIN { printf "%.1f", n * 60 / s }')"
  record presentations_hover_leave "$((n2 - n1))"
else
  echo "no overlay appeared: presentations not measured" >&2
fi
wine "$tool" quit-program </dev/null >/dev/null 2>&1 || true
wait $runner || true
wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true

# Reader passes in one process: calls per pass, resources over 10 000 passes.
wine "$tool" passes </dev/null 2>/dev/null | tr -d '\r' | tee -a "$results"
# The real reader thread: one idle second, one second after a wake.
wine "$tool" burst </dev/null 2>/dev/null | tr -d '\r' | tee -a "$results"

# Wineserver requests of the UI thread, from the server's own trace: a new
# server started with -d1 writes one line per request, led by the thread id.
touch "$out/stop"
wait "${pids[0]}" || true
"$root/tools/desktop/stop-server.sh"
wineserver -f -p 600 -d1 </dev/null 2>"$out/trace.log" &
pids+=($!)
rm -f "$out/ready" "$out/stop"
wine "$tool" desktop "$(winpath "$out/ready")" "$(winpath "$out/stop")" </dev/null >"$out/desktop2.log" 2>&1 &
desktop2=$!
pids+=($desktop2)
deadline=$((SECONDS + 60))
until [ -e "$out/ready" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
trace_seconds=${BENCH_TRACE_SECONDS:-10}
requests_of() {  # thread id (decimal): request lines of that thread in the trace since line $2
  local hex
  hex=$(printf '%04x' "$1")
  tail -n +"$(($2 + 1))" "$out/trace.log" | head -n "$(($3 - $2))" | grep -c "^$hex: [a-z_0-9]*( " || true
}
for state in desktop application; do
  if [ "$state" = application ]; then foreground_start; fi
  for subject in minimal program; do
    start_subject "$subject"
    program_pid "$subject_name" >/dev/null
    tid=""
    deadline=$((SECONDS + 30))
    while [ -z "$tid" ] && [ $SECONDS -lt $deadline ]; do
      if [ "$subject" = minimal ]; then
        tid=$(tr -dc 0-9 2>/dev/null <"$out/minimal.tid" || true)
      else
        tid=$(wine "$tool" program-tid </dev/null 2>/dev/null | tr -dc 0-9 || true)
      fi
      [ -n "$tid" ] || sleep 0.2
    done
    sleep "$warmup"
    l0=$(wc -l <"$out/trace.log"); sleep "$trace_seconds"; l1=$(wc -l <"$out/trace.log")
    record "${state}_${subject}_ui_requests_per_second" \
      "$(awk -v n="$(requests_of "$tid" "$l0" "$l1")" -v s="$trace_seconds" 'BEGIN { printf "%.1f", n / s }')"
    stop_subject "$subject"
  done
  if [ "$state" = application ]; then foreground_stop; fi
done
touch "$out/stop"
wait "$desktop2" || true
"$root/tools/desktop/stop-server.sh"
rm -f "$out/trace.log"

# The reader's pass against the number of taskbars and application buttons:
# fake shells of its own, one after another.
wine "$tool" scale </dev/null 2>"$out/scale.log" | tr -d '\r' | tee -a "$results"

# Click to new label: a desktop of its own with the foreground test window.
wine "$tool" click-latency "${BENCH_CLICKS:-60}" </dev/null 2>"$out/click.log" | tr -d '\r' | tee -a "$results"
