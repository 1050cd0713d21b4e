#!/usr/bin/env bash
# Runs a command while every core is kept busy: one busy loop per core, at
# normal priority, each ending by itself after LOAD_SECONDS (default 3600) at
# the latest. The loops are started here and stopped by their pids when the
# command ends, pass or fail, or when this script is stopped. The command's
# exit code is the script's.
#   tools/with-cpu-load.sh -- COMMAND [ARGS...]
set -uo pipefail
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: $0 -- command [args...]" >&2; exit 2; }
cores=${LOAD_CORES:-$(nproc)}
limit=${LOAD_SECONDS:-3600}

loads=()
command_pid=""
stop_loads() {
  [ ${#loads[@]} -gt 0 ] && kill "${loads[@]}" 2>/dev/null
  [ ${#loads[@]} -gt 0 ] && wait "${loads[@]}" 2>/dev/null
  loads=()
}
trap stop_loads EXIT
# A background job ignores SIGINT in a script: pass a stop on to the command.
trap '[ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null; wait "$command_pid" 2>/dev/null; exit 143' INT TERM

for ((i = 0; i < cores; i++)); do
  ( end=$((SECONDS + limit)); while [ "$SECONDS" -lt "$end" ]; do :; done ) &
  loads+=($!)
done
echo "with-cpu-load: ${cores} busy loops (pids ${loads[*]}), at most ${limit} s"
"$@" &
command_pid=$!
wait "$command_pid"
rc=$?
command_pid=""
stop_loads
echo "with-cpu-load: loads stopped; the command ended with code $rc"
exit "$rc"
