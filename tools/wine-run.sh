#!/usr/bin/env bash
# Runs one Windows program under Wine inside a wine-session and returns its exit
# code. Its output goes to a log file, shown as it grows: Wine's helper
# processes (desktop, services) started on the way inherit the program's
# standard handles and would otherwise hold a test runner's pipe open after the
# program has ended. The log stays in build/logs/ (NAME.log; NAME from
# WINE_RUN_NAME, else the program's file name), so a run that hangs or is
# stopped leaves what it printed so far.
#
# A test program that ends itself in the middle of its run (as a reader that
# does not stop in time ends its process, with exit code 0) fails here, whatever
# its exit code: win_tests.exe keeps a mark (NAME.running, named to it by
# KESTROLA_TEST_RUN_MARK) while its tests run and removes it when they have
# ended. Other programs ignore the variable.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The tests register the UI Automation double in HKLM and change the prefix's
# settings: never in a prefix or on a display other than a test session's.
. "$root/tools/session-guard.sh"
require_test_session wine-run "wine-run: start it through tools/wine-session.sh, for example:" \
  "  tools/wine-session.sh -- ctest --test-dir build/win    or    make test-win"
[ $# -gt 0 ] || { echo "usage: $0 program.exe args..." >&2; exit 2; }
# A run made for another DPI than the session's is skipped (exit 77).
if [ -n "${WINE_RUN_NEEDS_DPI:-}" ] && [ "$WINE_RUN_NEEDS_DPI" != "${KESTROLA_WINE_DPI:-}" ]; then
  echo "wine-run: skipped: needs a session started with --dpi $WINE_RUN_NEEDS_DPI (this one has ${KESTROLA_WINE_DPI:-?})"
  exit 77
fi

logs=${WINE_RUN_LOG_DIR:-$root/build/logs}
mkdir -p "$logs"
name=${WINE_RUN_NAME:-$(basename "$1" .exe)}
log="$logs/$name.log"
: >"$log"
mark="$logs/$name.running"
rm -f "$mark"

wine_pid=""
tail_pid=""
stop() {
  [ -n "$wine_pid" ] && kill -TERM "$wine_pid" 2>/dev/null
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null
  echo "wine-run: stopped; the output so far is in $log" >&2
  exit 143
}
trap stop INT TERM

KESTROLA_TEST_RUN_MARK="Z:$mark" wine "$@" </dev/null >"$log" 2>&1 &
wine_pid=$!
tail -n +1 -s 0.2 -f --pid="$wine_pid" "$log" &
tail_pid=$!
wait "$wine_pid"
rc=$?
wine_pid=""
wait "$tail_pid" 2>/dev/null
if [ -e "$mark" ]; then
  rm -f "$mark"
  echo "wine-run: $name ended in the middle of its tests (exit code $rc): the tests after the last one shown did not run" >&2
  [ "$rc" = 0 ] && rc=1
fi
exit $rc
