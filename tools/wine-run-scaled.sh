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

prefix_server_running() {
  local pid
  for pid in $(pgrep -x 'wineserver64|wineserver' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
restart_server() {
  wineserver -k >/dev/null 2>&1
  local deadline=$((SECONDS + 20))
  while prefix_server_running && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
}
restore() {
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1
  xrandr --delmonitor KestrolaPrimary >/dev/null 2>&1
  xrandr --delmonitor KestrolaSecondary >/dev/null 2>&1
  restart_server
}
trap restore EXIT

wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
xrandr --setmonitor KestrolaPrimary 960/254x1080/286+0+0 screen >/dev/null
xrandr --setmonitor KestrolaSecondary 960/254x1080/286+960+0 none >/dev/null
restart_server
KESTROLA_SCALED_DESKTOP=144 "$root/tools/wine-run.sh" "$@"
