#!/usr/bin/env bash
# Runs one command inside a throwaway headless Windows desktop: its own Xvfb
# display, a compositor (layered windows with per-pixel alpha show up in
# screenshots only with one), and a Wine prefix under the build folder.
# Everything started here is stopped on exit, by pid and by prefix, also when
# the command fails or the script is interrupted.
#
#   tools/wine-session.sh [--prefix DIR] [--no-compositor] [--dpi N] -- command args...
#
# The command sees DISPLAY, WINEPREFIX, WINEDEBUG, WINEARCH, WINEDLLOVERRIDES,
# LC_ALL (C.UTF-8 unless WINE_SESSION_LOCALE names another) and
# KESTROLA_WINE_SESSION (the prefix; tools/wine-run.sh insists on it) and
# KESTROLA_WINE_DPI.
#
# One session at a time uses a prefix: a second one on the same prefix stops
# with a message instead of sharing (and later killing) the first one's
# wineserver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WINE_SESSION_PREFIX:-$root/build/wineprefix}
compositor=1
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --no-compositor) compositor=0; shift ;;
    --dpi) dpi=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--prefix DIR] [--no-compositor] [--dpi N] -- command..." >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "no command given" >&2; exit 2; }
case "$dpi" in ''|*[!0-9]*) echo "--dpi takes a number" >&2; exit 2 ;; esac

# Bump when the prefix set-up below changes: an older prefix is set up again.
readonly prefix_version=2

# Only a prefix of the test sessions' own: a new or empty folder, or one a
# session has set up (marked). Never a person's prefix such as ~/.wine, whose
# DPI, driver settings and registered classes a session would change.
if [ -d "$prefix" ] && [ -n "$(ls -A "$prefix" 2>/dev/null)" ] && [ ! -e "$prefix/.kestrola-session" ] &&
   [ ! -e "$prefix/.kestrola-ready" ]; then
  echo "wine-session: $prefix is a Wine prefix no test session made; refusing to change it." >&2
  echo "wine-session: give the session a new folder with --prefix DIR." >&2
  exit 2
fi
mkdir -p "$prefix"
touch "$prefix/.kestrola-session"
prefix=$(cd "$prefix" && pwd)

# The lock lives beside the prefix and is held until this script ends (the
# kernel drops it even when the script is killed).
# Children get `9>&-`: a wineserver that outlives a killed session must not
# keep the lock.
exec 9>"$prefix.lock"
if ! flock -n 9; then
  holder=$(cat "$prefix.lock.owner" 2>/dev/null || true)
  echo "wine-session: the Wine prefix $prefix is in use by another test session${holder:+ ($holder)}." >&2
  echo "wine-session: wait for it to end, or give this run its own prefix with --prefix DIR." >&2
  exit 75
fi
echo "pid $$, started $(date -u +%H:%M:%S) UTC: $*" >"$prefix.lock.owner"

work=$(mktemp -d)
xvfb_pid=""
xcompmgr_pid=""
command_pid=""
server_started=0

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The system UI language follows the Unix locale of the whole process tree:
# never the caller's by accident.
export LC_ALL=${WINE_SESSION_LOCALE:-C.UTF-8}
unset LANGUAGE LANG
export KESTROLA_WINE_SESSION=$prefix KESTROLA_WINE_DPI=$dpi

prefix_server_pids() {
  local pid
  for pid in $(pgrep -x 'wineserver64|wineserver' 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && echo "$pid"
  done
  return 0
}

stop_prefix_server() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  # -k returns before the server has gone: poll with a deadline for every
  # wineserver of this prefix to end (`wineserver -w` would start a new one).
  local deadline=$((SECONDS + 20))
  while [ -n "$(prefix_server_pids)" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
}

cleanup() {
  local rc=$?
  trap - ERR
  set +e
  if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null
  fi
  # Only a server this session started (every session holds the lock first).
  [ "$server_started" = 1 ] && stop_prefix_server
  [ -n "$command_pid" ] && wait "$command_pid" 2>/dev/null
  [ -n "$xcompmgr_pid" ] && kill "$xcompmgr_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xcompmgr_pid" ] && wait "$xcompmgr_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  rm -f "$prefix.lock.owner"
  exit $rc
}
trap cleanup EXIT
# set -e would end the session without a word: name the step that failed.
trap 'echo "wine-session: line $LINENO failed (exit code $?): $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT
trap 'exit 143' TERM

# Holding the lock, any server of this prefix belongs to a session that died
# without cleaning up (its persistent server outlives it by minutes).
leftover=$(prefix_server_pids | tr '\n' ' ')
if [ -n "$leftover" ]; then
  echo "wine-session: stopping the wineserver left by an earlier session on $prefix (pid $leftover)" >&2
  server_started=1
  stop_prefix_server
  server_started=0
  [ -z "$(prefix_server_pids)" ] || { echo "wine-session: the old wineserver of $prefix does not end" >&2; exit 1; }
fi

# Xvfb picks a free display itself and writes its number to fd 3.
# WINE_SESSION_SCREEN (WIDTHxHEIGHT) gives a larger screen, e.g. for a replayed desktop.
screen=${WINE_SESSION_SCREEN:-1920x1080}
[[ "$screen" =~ ^[0-9]{3,5}x[0-9]{3,5}$ ]] || { echo "wine-session: WINE_SESSION_SCREEN is WIDTHxHEIGHT" >&2; exit 2; }
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 9>&- &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [ -s "$work/display" ] && grep -q '^[0-9]\+$' "$work/display"; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  [ $SECONDS -lt $deadline ] || { echo "wine-session: Xvfb gave no display number" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

if [ "$compositor" = 1 ]; then
  xcompmgr >"$work/xcompmgr.log" 2>&1 9>&- &
  xcompmgr_pid=$!
  # Ready once it has claimed the screen: its own window "xcompmgr" exists.
  deadline=$((SECONDS + 20))
  until xwininfo -root -children 2>/dev/null | grep -q '"xcompmgr"'; do
    if ! kill -0 "$xcompmgr_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "wine-session: the compositor (xcompmgr) did not start on $DISPLAY; layered windows would not show in screenshots" >&2
      cat "$work/xcompmgr.log" >&2
      exit 1
    fi
    sleep 0.05
  done
fi

server_started=1
if [ "$(cat "$prefix/.kestrola-ready" 2>/dev/null)" != "$prefix_version" ]; then
  echo "Setting up Wine prefix $prefix (version $prefix_version)"
  wineboot -i >/dev/null 2>&1 9>&-
  # Managed windows stall two seconds on every hide or destroy.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 9>&-
  # DirectWrite finds "Segoe UI" only through a replacement.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'Liberation Sans' /f >/dev/null 2>&1 9>&-
  echo "$prefix_version" >"$prefix/.kestrola-ready"
fi

# The DPI of every window comes from LogPixels, read when the wineserver
# starts: set it for this session, then start the server that stays.
# The fake shell paints its taskbars dark unless a scenario says otherwise,
# so the session's theme says dark too (a test that wants light sets it), as
# on Windows, where the taskbar's colour follows SystemUsesLightTheme; a test
# that ended early may have left another value behind.
# A write can be lost when the server is stopped before saving it, so the
# values are read back from the new server.
readonly personalize_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
session_dword() {
  local value
  value=$(wine reg query "$1" /v "$2" 2>/dev/null 9>&- | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }')
  [ -n "$value" ] && printf '%d\n' "$value"
}
for attempt in 1 2 3; do
  # A write that fails is caught by the read-back below, which tries again.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 9>&- || true
  wine reg add "$personalize_key" /v SystemUsesLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1 9>&- || true
  stop_prefix_server
  # Keep one wineserver for the whole session so every process starts quickly.
  wineserver -p 600 </dev/null >/dev/null 2>&1 9>&-
  if [ -z "$(prefix_server_pids)" ]; then
    echo "wine-session: the wineserver of $prefix did not start" >&2
    exit 1
  fi
  logpixels=$(session_dword 'HKCU\Control Panel\Desktop' LogPixels || true)
  light=$(session_dword "$personalize_key" SystemUsesLightTheme || true)
  [ "$logpixels" = "$dpi" ] && [ "$light" = 0 ] && break
  if [ "$attempt" = 3 ]; then
    echo "wine-session: LogPixels of $prefix stays ${logpixels:-unset}, not $dpi, or SystemUsesLightTheme ${light:-unset}, not 0" >&2
    exit 1
  fi
done

trap - ERR
set +e
"$@" 9>&- &
command_pid=$!
wait "$command_pid"
rc=$?
command_pid=""
set -e
exit $rc
