#!/usr/bin/env bash
# Stops the wineserver of $WINEPREFIX and returns once it has gone (or after
# 20 s): `wineserver -k` returns before, and a new server must not meet the old.
set -uo pipefail
# It ends every program of the prefix: only a test session's prefix.
. "$(dirname "$0")/../session-guard.sh"
require_test_session stop-server --no-display
wineserver -k >/dev/null 2>&1
deadline=$((SECONDS + 20))
while [ $SECONDS -lt $deadline ]; do
  running=0
  for pid in $(pgrep -x 'wineserver64|wineserver' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && running=1
  done
  [ $running = 0 ] && exit 0
  sleep 0.05
done
echo "stop-server: the wineserver of $WINEPREFIX does not end" >&2
exit 1
