#!/usr/bin/env bash
# Inside a wine-session: splits the display into two 960 x 1080 monitors, the
# left one primary, restarts the prefix's wineserver so that Wine reads them,
# and runs the command.
#
#   split-monitors.sh [--real-display] -- command args...
#
# --real-display: the display belongs to a person. It is split only when it is
# one 1920 x 1080 monitor, and its monitors are put back when the command ends.
set -euo pipefail
# It changes the prefix and the display: only inside a test session
# (tools/wine-session.sh, or tools/desktop/session.sh), never on the caller's own.
. "$(dirname "$0")/../session-guard.sh"
require_test_session split-monitors
real=0
while [ $# -gt 0 ]; do
  case "$1" in
    --real-display) real=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
# The desktop's taskbars are painted dark: the theme says so too.
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' /v SystemUsesLightTheme \
  /t REG_DWORD /d 0 /f >/dev/null 2>&1
# A second keyboard layout, so that a click on an overlay has one to switch to.
wine reg add 'HKLM\System\CurrentControlSet\Control\Keyboard Layouts\04190419' /v 'Layout File' /d KBDRU.DLL /f >/dev/null 2>&1

output=screen
restore=0
if [ "$real" = 1 ]; then
  # "Monitors: 1" then " 0: +*NAME 1920/508x1080/286+0+0  OUTPUT".
  monitors=$(xrandr --listmonitors 2>/dev/null || true)
  if [ "$(sed -n 's/^Monitors: //p' <<<"$monitors")" = 1 ] &&
     grep -Eq '^ *0: \S+ 1920/[0-9]+x1080/[0-9]+\+0\+0 +\S+$' <<<"$monitors"; then
    output=$(awk 'NR == 2 { print $NF }' <<<"$monitors")
    restore=1
  else
    output=""
    echo "The display $DISPLAY is not one 1920 x 1080 monitor: it is left as it is, so the desktop's" \
         "taskbars do not sit on monitor edges there." >&2
  fi
fi
holder=""
restore_monitors() {
  # Without them the server gives the output its own monitor again.
  xrandr --delmonitor S >/dev/null 2>&1
  xrandr --delmonitor P >/dev/null 2>&1
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
}
if [ -n "$output" ]; then
  if [ "$restore" = 1 ]; then
    trap restore_monitors EXIT
    # A server started without -noreset forgets the monitors as soon as its
    # last client leaves, before Wine connects: one client stays till the end.
    # It prints a line about an unknown property once it is connected.
    held=$(mktemp)
    xprop -root -spy KESTROLA_DESKTOP_HOLD >"$held" 2>&1 &
    holder=$!
    deadline=$((SECONDS + 20))
    until [ -s "$held" ]; do
      kill -0 "$holder" 2>/dev/null && [ $SECONDS -lt $deadline ] ||
        { echo "split-monitors: no connection to $DISPLAY" >&2; exit 1; }
      sleep 0.05
    done
    rm -f "$held"
  fi
  xrandr --setmonitor P 960/254x1080/286+0+0 "$output" >/dev/null
  xrandr --setmonitor S 960/254x1080/286+960+0 none >/dev/null
fi
"$(dirname "$0")/stop-server.sh"
wineserver -p 600 </dev/null >/dev/null 2>&1
if [ "$restore" = 0 ]; then
  exec "$@"
fi
trap 'exit 130' INT
trap 'exit 143' TERM
"$@"
