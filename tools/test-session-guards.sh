#!/usr/bin/env bash
# The scripts that change a Wine prefix or an X display refuse to run outside
# a test session, before they touch anything: each is run here with the
# commands it could call (wine, wineserver, wineboot, xrandr, Xvfb, ...)
# replaced by stubs that note every call, in the environment of a person's
# shell (their own prefix and display). Each must end with code 2 and call
# none of them. Likewise a session refuses a prefix it did not make.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/prefix"
calls="$work/calls"
for tool in wine wine64 wineserver wineboot winepath xrandr xdotool xprop Xvfb xcompmgr xwininfo flock; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
# A person's prefix: not empty, not made by a session.
touch "$work/prefix/system.reg"

failures=0
expect_refusal() {
  local what=$1
  shift
  : >"$calls"
  env -u KESTROLA_WINE_SESSION PATH="$work/bin:$PATH" WINEPREFIX="$work/prefix" DISPLAY=:99 \
    BENCH_OUT="$work" BENCH_WIN="$work" BENCH_SECONDS=1 "$@" >"$work/out" 2>&1 </dev/null
  local rc=$?
  if [ "$rc" != 2 ] || [ -s "$calls" ]; then
    echo "FAIL $what: exit code $rc, calls: $(tr '\n' ';' <"$calls")"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $what"
  fi
}

expect_refusal "wine-run.sh" "$root/tools/wine-run.sh" program.exe
expect_refusal "wine-run-scaled.sh" "$root/tools/wine-run-scaled.sh" program.exe
expect_refusal "desktop/split-monitors.sh" "$root/tools/desktop/split-monitors.sh" -- true
expect_refusal "desktop/stop-server.sh" "$root/tools/desktop/stop-server.sh"
expect_refusal "bench/measure.sh" "$root/tools/bench/measure.sh"
expect_refusal "replay/replay-desktop.sh" "$root/tools/replay/replay-desktop.sh" build monitors scenario - out
# A session's own prefix variable naming another prefix is no session either.
expect_refusal "wine-run-scaled.sh in another session's name" \
  env KESTROLA_WINE_SESSION="$work/other" "$root/tools/wine-run-scaled.sh" program.exe
expect_refusal "wine-session.sh on a person's prefix" \
  "$root/tools/wine-session.sh" --prefix "$work/prefix" -- true
if [ -e "$work/prefix/.kestrola-session" ]; then
  echo "FAIL wine-session.sh marked a person's prefix as its own"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ]
