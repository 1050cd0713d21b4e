#!/usr/bin/env bash
# `make replay REPORT=diagnostics.txt`: a user's diagnostics report replayed on
# the test desktop. The converter turns the report into a fake-shell scenario
# and a desktop description (build/replay/desktop/); a throwaway Wine session
# of its own (prefix build/wineprefix-replay, its own Xvfb screen as large as
# the report's monitors) runs the real program on it. Prints one line per
# overlay and what the test desktop cannot reproduce; saves
# build/replay/screenshot.png and the picture made from it,
# build/replay/picture.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
report=${1:-}
usage="usage: make replay REPORT=path/to/diagnostics.txt"
[ -n "$report" ] || { echo "$usage (REPORT is not given)" >&2; exit 2; }
[ -f "$report" ] || { echo "$usage (no file $(printf %q "$report"))" >&2; exit 2; }
out=$build/replay
mkdir -p "$build"
# One replay at a time owns build/replay: the lock is taken before the last
# run's folder is removed (the session's own prefix lock comes later).
exec 8>"$build/replay.lock"
flock -n 8 || { echo "replay: another make replay runs on $build; wait for it to end" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"

set +e
python3 "$root/tools/replay/report_replay.py" "$report" "$out/desktop" 8>&-
rc=$?
set -e
[ $rc = 0 ] || exit $rc
# How the file was read, a second report in it and a cut are said first:
# what follows depends on them.
grep -E '^the (report is cut|file is|file holds|report has neither|last line)' "$out/desktop/notes.txt" |
  sed 's/^/replay: /' || true

# The X screen holds every monitor; the session runs at the report's DPI (the
# runner alone runs in the locale of the report's active layout).
read -r width height < <(awk '{ if (NR == 1 || $1 < l) l = $1; if (NR == 1 || $2 < t) t = $2;
  if (NR == 1 || $3 > r) r = $3; if (NR == 1 || $4 > b) b = $4 }
  END { if (NR == 0) print 1920, 1080; else print r - l, b - t }' "$out/desktop/monitors.txt")
dpi=$(awk '$1 == "dpi" && $2 ~ /^[0-9]+$/ { print $2 }' "$out/desktop/desktop.txt")

status=0
WINE_SESSION_SCREEN=${width}x${height} \
  "$root/tools/wine-session.sh" --prefix "$build/wineprefix-replay" --dpi "${dpi:-96}" -- \
  "$root/tools/replay/replay-desktop.sh" "$build/win" "$out/desktop/monitors.txt" "$out/desktop/scenario.txt" \
  "$out/desktop/desktop.txt" "$out" --shot 8>&- || status=$?
while IFS= read -r note; do echo "cannot reproduce: $note"; done <"$out/desktop/notes.txt"
if [ -f "$out/screenshot.png" ] && [ -f "$out/places.txt" ]; then
  if "$root/tools/replay/replay-picture.sh" "$out" 8>&-; then
    echo "picture: $out/picture.png (the screenshot itself: $out/screenshot.png)"
  else
    echo "screenshot: $out/screenshot.png"
  fi
elif [ -f "$out/screenshot.png" ]; then
  echo "screenshot: $out/screenshot.png"
fi
exit $status
