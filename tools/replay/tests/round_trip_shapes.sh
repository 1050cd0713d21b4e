#!/usr/bin/env bash
# Inside a wine-session (ctest entry win.replay_round_trip_shapes): the
# program runs on each taskbar shape of tools/fake_shell/scenarios (one
# 1920x1080 monitor carrying the primary taskbar at the bottom and the
# secondary one at the top), writes its --dump report there, and the report
# replayed on a fresh desktop must give the same overlay: the same rectangle,
# texts and pixels, the indicator read the same way or, where there is no
# text to copy, the same own label. A name holding a line break comes back
# with that very break.
#
#   round_trip_shapes.sh BUILD_WIN [CASE...]
# With CASEs (windows10, two-lines-cr, ...) it runs only those.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:?usage: round_trip_shapes.sh BUILD_WIN [CASE...]}
shift
chosen=("$@")
scenarios=$root/tools/fake_shell/scenarios
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '0 0 1920 1080 primary\n' >"$work/monitors.txt"

. "$root/tools/replay/tests/round_trip_lib.sh"
# How the indicator was read, or why not.
indicator() { grep -m1 '^indicator' "$1"; }
# The quoted names of a scenario that hold a CR or an LF.
names_with_breaks() { grep -o 'name="\([^"\\]\|\\.\)*"' "$1" | grep '\\u000[AD]' | sort -u; }

failed=0
covered=" "
# shape_case NAME FILE FOUND TEXTS [BREAK]
# FOUND: 1 when the program copies the primary's indicator, 0 when it shows
# its own label. TEXTS: the overlay's texts as the runner prints them. Both
# empty: only the round trip is checked. BREAK: what replaces the LF of the
# file's two-line name (\u000D, \u000D\u000A).
shape_case() {
  local name=$1 file=$2 found=$3 texts=$4 break=${5:-}
  local dir=$work/$name
  covered+="$file "
  [ ${#chosen[@]} = 0 ] || [[ " ${chosen[*]} " == *" $name "* ]] || return 0
  mkdir -p "$dir"
  if [ -n "$break" ]; then
    sed "s/ENG\\\\u000AUS/ENG${break//\\/\\\\}US/" "$scenarios/$file.scenario" >"$dir/original.txt"
    grep -qF "ENG${break}US" "$dir/original.txt" || { echo "FAIL $name: no two-line name to change"; failed=1; return; }
  else
    cp "$scenarios/$file.scenario" "$dir/original.txt"
  fi
  # The shape's taskbars are painted in its theme; the registry says the same.
  local desktop=-
  if grep -q '^taskbar .* theme=light' "$dir/original.txt"; then
    printf 'value SystemUsesLightTheme 1\n' >"$dir/original-desktop.txt"
    desktop=$dir/original-desktop.txt
  fi
  dump_and_replay "$name" "$dir" "$work/monitors.txt" "$desktop" || { failed=1; return; }
  local want_indicator='^indicator'
  [ "$found" = 1 ] && want_indicator='^indicator: '
  [ "$found" = 0 ] && want_indicator='^indicator not found: .*; the overlays show the program.s own label$'
  if [ "$(overlays "$dir/original.out" | wc -l)" != 1 ]; then
    echo "FAIL $name: the original run did not show one overlay on the secondary taskbar"
    failed=1
  elif [ "$(overlays "$dir/original.out")" != "$(overlays "$dir/replayed.out")" ]; then
    echo "FAIL $name: the replayed overlay differs"
    diff <(overlays "$dir/original.out") <(overlays "$dir/replayed.out")
    failed=1
  elif ! indicator "$dir/original.out" | grep -q -- "$want_indicator"; then
    echo "FAIL $name: the original run did not read the indicator as the shape has it: $(indicator "$dir/original.out")"
    failed=1
  elif [ "$(indicator "$dir/original.out")" != "$(indicator "$dir/replayed.out")" ]; then
    echo "FAIL $name: the replay read the indicator otherwise: $(indicator "$dir/replayed.out")"
    failed=1
  elif [ -n "$texts" ] && ! grep '^overlay ' "$dir/replayed.out" | grep -qF -- "] $texts ("; then
    echo "FAIL $name: the overlay's texts are not $texts"
    failed=1
  elif [ "$(names_with_breaks "$dir/original.txt")" != "$(names_with_breaks "$dir/converted/scenario.txt")" ]; then
    echo "FAIL $name: the names with line breaks did not come back as they were"
    diff <(names_with_breaks "$dir/original.txt") <(names_with_breaks "$dir/converted/scenario.txt")
    failed=1
  elif grep '^overlay ' "$dir/replayed.out" | grep -qv "; the user's: .*, the same$"; then
    echo "FAIL $name: the replayed overlay is not the one the report lists"
    failed=1
  elif grep -q 'skipped' "$dir/converter.out" "$dir/converted/notes.txt"; then
    echo "FAIL $name: the converter skipped lines of the program's own report"
    failed=1
  else
    echo "PASS $name"
  fi
}

shape_case windows11-24h2 windows11-24h2 1 '"ENG"'
shape_case two-lines-lf windows11-24h2-two-lines 1 '"ENG\u000AUS"'
shape_case two-lines-cr windows11-24h2-two-lines 1 '"ENG\u000DUS"' '\u000D'
shape_case two-lines-crlf windows11-24h2-two-lines 1 '"ENG\u000D\u000AUS"' '\u000D\u000A'
shape_case wrapper windows11-22h2 1 '"ENG\u000AUS"'
shape_case two-blocks windows11-two-blocks 1 '"ENG" "US"'
shape_case image-only windows11-image-only 0 '"ENG"'
shape_case auto-hidden windows11-auto-hidden 0 '"ENG"'
shape_case windows10 windows10 0 '"ENG"'
# A shape added since: its report must replay to the same overlay too.
for path in "$scenarios"/*.scenario; do
  file=$(basename "$path" .scenario)
  [[ "$covered" == *" $file "* ]] || shape_case "$file" "$file" "" ""
done

exit $failed
