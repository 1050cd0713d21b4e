#!/usr/bin/env bash
# Runs one command inside a throwaway headless Windows desktop: its own Xvfb
# display, a compositor (layered windows with per-pixel alpha show up in
# screenshots only with one), and a Wine prefix under the build folder.
# Everything started here is stopped on exit, by pid and by prefix, also when
# the command fails or the script is interrupted.
#
#   tools/wine-session.sh [--prefix DIR] [--no-compositor] -- command args...
#
# The command sees DISPLAY, WINEPREFIX, WINEDEBUG, WINEARCH and WINEDLLOVERRIDES.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WINE_SESSION_PREFIX:-$root/build/wineprefix}
compositor=1
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --no-compositor) compositor=0; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [--prefix DIR] [--no-compositor] -- command..." >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "no command given" >&2; exit 2; }

mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$(mktemp -d)
xvfb_pid=""
xcompmgr_pid=""

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

prefix_server_running() {
  local pid
  for pid in $(pgrep -x 'wineserver64|wineserver' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && return 0
  done
  return 1
}

cleanup() {
  local rc=$?
  set +e
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  # -k returns before the server has gone: poll with a deadline for every
  # wineserver of this prefix to end (`wineserver -w` would start a new one).
  local deadline=$((SECONDS + 20))
  while prefix_server_running && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  [ -n "$xcompmgr_pid" ] && kill "$xcompmgr_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xcompmgr_pid" ] && wait "$xcompmgr_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [ -s "$work/display" ] && grep -q '^[0-9]\+$' "$work/display"; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  [ $SECONDS -lt $deadline ] || { echo "Xvfb gave no display number" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

if [ "$compositor" = 1 ]; then
  xcompmgr >/dev/null 2>&1 &
  xcompmgr_pid=$!
fi

if [ ! -f "$prefix/.kestrola-ready" ]; then
  echo "Creating Wine prefix $prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # Managed windows stall two seconds on every hide or destroy.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # DirectWrite finds "Segoe UI" only through a replacement.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'Liberation Sans' /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.kestrola-ready"
fi

# Keep one wineserver for the whole session so every process starts quickly.
wineserver -p 600 </dev/null >/dev/null 2>&1
set +e
"$@"
rc=$?
set -e
exit $rc
