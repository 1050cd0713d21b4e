#!/usr/bin/env bash
# Inside a wine-session: splits the display into two 960 x 1080 monitors, the
# left one primary, restarts the prefix's wineserver so that Wine reads them,
# and runs the command.
set -euo pipefail
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
# A second keyboard layout, so that a click on an overlay has one to switch to.
wine reg add 'HKLM\System\CurrentControlSet\Control\Keyboard Layouts\04190419' /v 'Layout File' /d KBDRU.DLL /f >/dev/null 2>&1
xrandr --setmonitor P 960/254x1080/286+0+0 screen >/dev/null
xrandr --setmonitor S 960/254x1080/286+960+0 none >/dev/null
wineserver -k
# -k returns before the server has gone; a new one must not meet the old.
for _ in $(seq 200); do
  running=0
  for pid in $(pgrep -x 'wineserver64|wineserver' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && running=1
  done
  [ $running = 0 ] && break
  sleep 0.05
done
wineserver -p 600 </dev/null >/dev/null 2>&1
exec "$@"
