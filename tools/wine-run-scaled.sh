#!/usr/bin/env bash
# Runs one Windows program inside a wine-session on a scaled two-monitor
# desktop: the X screen split into a primary monitor (left half) and a
# secondary one (right half), and DPI 144 through LogPixels (Wine gives every
# monitor the same DPI). A new wineserver reads both, so the running one is
# stopped before and after; the desktop is put back afterwards, pass or fail.
# The program sees KESTROLA_SCALED_DESKTOP=144.
#
#   tools/wine-run-scaled.sh program args...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# It rewrites the prefix's registry and splits the X screen: only inside a
# test session, checked before anything is touched (the put-back trap too).
. "$root/tools/session-guard.sh"
require_test_session wine-run-scaled "wine-run-scaled: start it through tools/wine-session.sh, for example:" \
  "  tools/wine-session.sh -- ctest --test-dir build/win -R win.overlay_scaled"
[ $# -gt 0 ] || { echo "usage: $0 program.exe args..." >&2; exit 2; }

restart_server() {
  # A failure to stop shows in the DPI read back afterwards.
  "$root/tools/desktop/stop-server.sh" || true
}
logpixels() {
  local value
  value=$(wine reg query 'HKCU\Control Panel\Desktop' /v LogPixels 2>/dev/null | tr -d '\r' |
    awk '$1 == "LogPixels" { print $3 }')
  [ -n "$value" ] && printf '%d\n' "$value"
}
# A registry write can be lost when the server is stopped before it has saved
# it: set the DPI, restart, and read it back from the new server.
set_dpi() {
  local attempt
  for attempt in 1 2 3; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    restart_server
    [ "$(logpixels)" = "$1" ] && return 0
  done
  echo "wine-run-scaled: LogPixels stays $(logpixels), not $1" >&2
  return 1
}
restore() {
  local rc=$?
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1
  xrandr --delmonitor KestrolaPrimary >/dev/null 2>&1
  xrandr --delmonitor KestrolaSecondary >/dev/null 2>&1
  # The session's own DPI again, or every later test of the session runs scaled.
  set_dpi "${KESTROLA_WINE_DPI:-96}" || rc=1
  exit $rc
}
trap restore EXIT

wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
xrandr --setmonitor KestrolaPrimary 960/254x1080/286+0+0 screen >/dev/null
xrandr --setmonitor KestrolaSecondary 960/254x1080/286+960+0 none >/dev/null
set_dpi 144 || exit 1
KESTROLA_SCALED_DESKTOP=144 "$root/tools/wine-run.sh" "$@"
