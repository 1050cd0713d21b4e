#!/usr/bin/env bash
# Inside a wine-session: splits the X screen into the monitors of MONITORS
# (lines "LEFT TOP RIGHT BOTTOM primary|secondary" in Windows coordinates, the
# primary first), restarts the prefix's wineserver so that Wine reads them and
# runs replay_runner.exe on SCENARIO and DESKTOP with its output in OUT. With
# --shot it saves OUT/screenshot.png once the overlays stand still. The
# monitors, the X11 driver setting and the server are put back afterwards,
# pass or fail, so later tests of the session see the screen as it was.
#
#   replay-desktop.sh BUILD MONITORS SCENARIO DESKTOP|- OUT [--shot] [--dump]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 5 ] || { echo "usage: $0 BUILD MONITORS SCENARIO DESKTOP|- OUT [--shot] [--dump]" >&2; exit 2; }
build=$1 monitors=$2 scenario=$3 desktop=$4 out=$5
shift 5
shot=0
runner_args=()
for arg in "$@"; do
  case "$arg" in
    --shot) shot=1; runner_args+=(--shot) ;;
    --dump) runner_args+=(--dump) ;;
    *) echo "replay-desktop: unknown option $arg" >&2; exit 2 ;;
  esac
done
. "$(dirname "$0")/../session-guard.sh"
require_test_session replay-desktop "replay-desktop: start it through tools/wine-session.sh."
mkdir -p "$out"
rm -f "$out/presented" "$out/shot" "$out/screenshot.png"

# Windows puts the primary monitor at the origin; X coordinates start at the
# top-left corner of the whole desktop.
names=()
restore() {
  local rc=$? name
  for name in "${names[@]}"; do xrandr --delmonitor "$name" >/dev/null 2>&1; done
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1
  "$root/tools/desktop/stop-server.sh" || rc=1
  wineserver -p 600 </dev/null >/dev/null 2>&1
  exit $rc
}
trap restore EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

min_x=0 min_y=0
while read -r l t r b kind; do
  [[ "$l $t $r $b" =~ ^-?[0-9]+\ -?[0-9]+\ -?[0-9]+\ -?[0-9]+$ ]] || continue
  [ "$l" -lt "$min_x" ] && min_x=$l
  [ "$t" -lt "$min_y" ] && min_y=$t
done <"$monitors"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
n=0
while read -r l t r b kind; do
  [[ "$l $t $r $b" =~ ^-?[0-9]+\ -?[0-9]+\ -?[0-9]+\ -?[0-9]+$ ]] || continue
  w=$((r - l)) h=$((b - t)) x=$((l - min_x)) y=$((t - min_y))
  n=$((n + 1))
  name=KestrolaReplay$n
  output=none
  [ "$n" = 1 ] && output=screen
  # Millimetres as at 96 DPI; Wine's DPI comes from LogPixels.
  if ! xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$output" >/dev/null; then
    echo "replay-desktop: the X screen cannot hold monitor $l,$t,$r,$b" >&2
    exit 1
  fi
  names+=("$name")
done <"$monitors"
"$root/tools/desktop/stop-server.sh" || exit 1
wineserver -p 600 </dev/null >/dev/null 2>&1

# Wine's drive Z: is the Unix root. (winepath would start Wine's helper
# processes, which keep a command substitution's pipe open.)
win() { local path; path=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${path//\//\\}"; }
args=(--scenario "$(win "$scenario")" --out "$(win "$out")")
[ "$desktop" != - ] && args+=(--desktop "$(win "$desktop")")
# Wine gives a thread the layout of the process's Unix locale: the report's
# active layout comes from its language.
locale=""
[ "$desktop" != - ] && locale=$(awk '$1 == "locale" && $2 ~ /^[a-z][a-z][a-z]?_[A-Z][A-Z]$/ { print $2 ".UTF-8" }' "$desktop")
LC_ALL=${locale:-$LC_ALL} WINE_RUN_LOG_DIR=$out WINE_RUN_NAME=runner "$root/tools/wine-run.sh" "$build/replay_runner.exe" "${args[@]}" \
  "${runner_args[@]}" >/dev/null 2>&1 &
runner=$!
if [ "$shot" = 1 ]; then
  deadline=$((SECONDS + 120))
  until [ -e "$out/presented" ] || ! kill -0 "$runner" 2>/dev/null || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
  if [ -e "$out/presented" ]; then
    import -window root "$out/screenshot.png" 2>/dev/null || echo "replay-desktop: no screenshot" >&2
    touch "$out/shot"
  fi
fi
wait "$runner"
rc=$?
tr -d '\r' <"$out/runner.log" | grep -v '^[0-9a-f]\{4\}:\(fixme\|err\|warn\)' || true
exit $rc
