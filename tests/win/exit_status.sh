#!/usr/bin/env bash
# Inside a wine-session (ctest entry win.exit_status): how a run of the test
# program ends reaches ctest, through tools/wine-run.sh as ctest runs it.
# - Its exit code arrives as it is, also when the Unix side of the process's
#   exit is slow, as Mesa's exit handlers are on a busy machine. Here a Unix
#   library loaded into the process makes that exit 2 s slower; a process that
#   ends through the C library's exit is then killed by the wineserver
#   (SIGKILL, status 137) after its tests have run.
# - A run that ends in the middle, with exit code 0, fails.
#
#   exit_status.sh WIN_TESTS_EXE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/session-guard.sh"
require_test_session exit_status --no-display "exit_status: run it through ctest inside tools/wine-session.sh"
exe=${1:?usage: exit_status.sh WIN_TESTS_EXE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only Wine's processes are slowed, not the shell's on the way.
cat >"$work/slow_exit.c" <<'C'
#include <string.h>
#include <time.h>
#include <unistd.h>
__attribute__((destructor)) static void slow_exit(void) {
    char exe[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0 || !strstr(exe, "/wine")) return;
    struct timespec pause = {2, 0};
    nanosleep(&pause, 0);
}
C
cc -shared -fPIC -o "$work/slow_exit.so" "$work/slow_exit.c" || { echo "exit_status: cannot build the slow-exit library"; exit 1; }

failures=0
# expect NAME STATUS LINE: runs ExitStatusChild.NAME; wine-run.sh must end
# with STATUS and the output must hold LINE.
expect() {
  local name=$1 status=$2 line=$3 rc
  KESTROLA_EXIT_STATUS_CHECK=1 WINE_RUN_LOG_DIR="$work" WINE_RUN_NAME="$name" LD_PRELOAD="$work/slow_exit.so" \
    "$root/tools/wine-run.sh" "$exe" --gtest_filter="ExitStatusChild.DISABLED_$name" --gtest_also_run_disabled_tests \
    >"$work/$name.out" 2>&1
  rc=$?
  if [ "$rc" = "$status" ] && grep -qF "$line" "$work/$name.out"; then
    echo "exit_status: $name: exit status $rc, as expected"
  else
    echo "exit_status: $name: exit status $rc, expected $status with \"$line\" in its output:"
    # Indented, so that its GoogleTest lines are not counted as this entry's.
    sed 's/^/  | /' "$work/$name.out"
    failures=$((failures + 1))
  fi
}
expect Passes 0 "[  PASSED  ] 1 test."
expect Fails 1 "[  FAILED  ] 1 test, listed below"
expect EndsItsProcessWithCodeZero 1 "ended in the middle of its tests"
[ "$failures" = 0 ]
