#!/usr/bin/env bash
# Inside a wine-session (its own Xvfb display, never a person's): makes the
# display's top 1920 x 480 three 640 x 480 monitors side by side, the left one
# primary, restarts the prefix's wineserver so that Wine reads them, and runs
# the command.
#
#   three-monitors.sh -- command args...
set -euo pipefail
[ "${1:-}" = "--" ] && shift
[ -n "${KESTROLA_WINE_SESSION:-}" ] || { echo "three-monitors: run me inside tools/wine-session.sh" >&2; exit 2; }
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
# A second keyboard layout, so that a click on an overlay has one to switch to.
wine reg add 'HKLM\System\CurrentControlSet\Control\Keyboard Layouts\04190419' /v 'Layout File' /d KBDRU.DLL /f >/dev/null 2>&1
# Sizes in millimetres make 96 DPI.
xrandr --setmonitor M1 640/169x480/127+0+0 screen >/dev/null
xrandr --setmonitor M2 640/169x480/127+640+0 none >/dev/null
xrandr --setmonitor M3 640/169x480/127+1280+0 none >/dev/null
"$(dirname "$0")/../desktop/stop-server.sh"
wineserver -p 600 </dev/null >/dev/null 2>&1
exec "$@"
