#!/usr/bin/env bash
# Runs one command on the two-monitor test desktop: a headless display split
# into two 960 x 1080 monitors (left one primary), in a Wine prefix of its own
# (build/wineprefix-desktop; the monitor settings must not reach the tests'
# prefix). Everything started here is stopped on exit, by pid and by prefix.
#
#   tools/desktop/session.sh [--real-display] -- command args...
#
# --real-display uses the X server DISPLAY names (no Xvfb, no compositor of
# ours) so that a person can watch; its monitor layout is put back afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
prefix=${DESKTOP_PREFIX:-$build/wineprefix-desktop}
real=0
while [ $# -gt 0 ]; do
  case "$1" in
    --real-display) real=1; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [--real-display] -- command..." >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "no command given" >&2; exit 2; }

if [ "$real" = 0 ]; then
  exec "$root/tools/wine-session.sh" --prefix "$prefix" -- "$root/tools/desktop/split-monitors.sh" "$@"
fi

# A real display: the same prefix set-up as wine-session.sh, without Xvfb.
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The prefix is this desktop's own; the scripts below insist on that.
export KESTROLA_WINE_SESSION=$prefix
cleanup() {
  local rc=$?
  set +e
  "$root/tools/desktop/stop-server.sh"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ ! -f "$prefix/.kestrola-ready" ]; then
  echo "Creating Wine prefix $prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'Liberation Sans' /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.kestrola-ready"
fi
"$root/tools/desktop/split-monitors.sh" --real-display -- "$@"
