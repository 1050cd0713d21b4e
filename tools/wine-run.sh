#!/usr/bin/env bash
# Runs one Windows program under Wine inside a wine-session and returns its exit
# code. Its output goes through a file: Wine's helper processes (desktop,
# services) started on the way inherit the program's standard handles and would
# otherwise hold a test runner's pipe open after the program has ended.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
wine "$@" </dev/null >"$log" 2>&1
rc=$?
cat "$log"
exit $rc
