#!/usr/bin/env bash
# Inside a wine-session (ctest entry win.replay_round_trip): the program runs
# on known desktops (the indicator read, as in worked case A; no indicator, as
# in case C, in the light theme; horizontal and vertical secondary taskbars),
# writes its --dump report there, and the report replayed on a fresh desktop
# must give the same overlays: the same rectangles, texts and pixels.
#
#   round_trip.sh BUILD_WIN [DPI]
# With DPI it runs only in a session of that DPI (exit 77 in any other).
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:?usage: round_trip.sh BUILD_WIN [DPI]}
if [ -n "${2:-}" ] && [ "$2" != "${KESTROLA_WINE_DPI:-}" ]; then
  echo "round_trip: skipped: needs a session started with --dpi $2"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '0 0 960 1080 primary\n960 0 1920 1080 secondary\n' >"$work/monitors.txt"

indicator='  element class=SystemTray.SystemTrayFrame id=SystemTrayFrame type=pane rect=700,1032,960,1080
    element class=SystemTray.NormalButton id=SystemTrayIcon type=button name="Input indicator" rect=800,1036,840,1076
      element class=TextBlock id=InnerTextBlock type=text name="\u200EENG" rect=808,1044,832,1068 font="Segoe UI" size=9 weight=400 color=0xFFFFFF'
secondaries() {
  cat <<EOF
taskbar horizontal secondary rect=960,1020,1920,1080 theme=$1
  element class=Taskbar.TaskbarFrameRepeater id=TaskbarFrameRepeater type=list rect=1000,1020,1700,1080
    element class=Taskbar.TaskListButton type=button name="Say \"hi\" \\\\ now" rect=1000,1020,1048,1080
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1760,1020,1808,1080
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1808,1020,1856,1080 offscreen
taskbar vertical secondary rect=1845,0,1920,1000 theme=$1
  element class=SystemTray.NormalButton id=SystemTrayIcon type=button rect=1845,900,1920,948
EOF
}

. "$root/tools/replay/tests/round_trip_lib.sh"

failed=0
# Beside the round trip, each case names a line the replay must print: what
# the program's own reader decided (a left-to-right mark before "ENG" is not
# part of the text the program draws), the font as the test desktop draws it,
# or why the indicator was not found.
run_case() {
  local name=$1 light=$2 scenario=$3 expected=$4 text=$5
  local dir=$work/$name
  mkdir -p "$dir"
  printf '%s\n' "$scenario" >"$dir/original.txt"
  local desktop=-
  if [ "$light" = 1 ]; then
    printf 'value SystemUsesLightTheme 1\n' >"$dir/original-desktop.txt"
    desktop=$dir/original-desktop.txt
  fi
  dump_and_replay "$name" "$dir" "$work/monitors.txt" "$desktop" || { failed=1; return; }
  if [ "$(overlays "$dir/original.out" | wc -l)" != 2 ]; then
    echo "FAIL $name: the original run did not show an overlay on both secondary taskbars"
    failed=1
  elif [ "$(overlays "$dir/original.out")" != "$(overlays "$dir/replayed.out")" ]; then
    echo "FAIL $name: the replayed overlays differ"
    diff <(overlays "$dir/original.out") <(overlays "$dir/replayed.out")
    failed=1
  elif ! grep -qxF -- "$expected" "$dir/replayed.out"; then
    echo "FAIL $name: the replay did not print: $expected"
    failed=1
  elif grep '^overlay ' "$dir/replayed.out" | grep -vqF -- "] $text ("; then
    echo "FAIL $name: an overlay's text is not $text"
    failed=1
  elif grep '^overlay ' "$dir/replayed.out" | grep -qv "; the user's: .*, the same$"; then
    echo "FAIL $name: a replayed overlay is not the one the report lists"
    failed=1
  elif grep -q 'skipped' "$dir/converter.out" "$dir/converted/notes.txt"; then
    echo "FAIL $name: the converter skipped lines of the program's own report"
    failed=1
  else
    echo "PASS $name"
  fi
}

run_case indicator 0 "taskbar primary primary rect=0,1032,960,1080
$indicator
$(secondaries dark)" \
  'indicator: font "Segoe UI" size 9pt colour 00FFFFFF; the test desktop draws "Segoe UI" as "Liberation Sans"' '"ENG"'

# The same report cut after a secondary taskbar's "UI Automation" heading:
# that taskbar's overlay is not reproduced, and the cut is said first.
cut_case() {
  local dir=$work/cut report=$work/indicator/original/appdata/Vornik.Kestrola/diagnostics.txt
  mkdir -p "$dir"
  [ -s "$report" ] || { echo "FAIL cut: no report of the indicator case"; failed=1; return; }
  awk '{ print } /^== Shell_SecondaryTrayWnd/ { s = 1 } s && /^-- UI Automation --/ { exit }' "$report" >"$dir/cut.txt"
  python3 "$root/tools/replay/report_replay.py" "$dir/cut.txt" "$dir/converted" >/dev/null
  "$root/tools/replay/replay-desktop.sh" "$build" "$dir/converted/monitors.txt" "$dir/converted/scenario.txt" \
    "$dir/converted/desktop.txt" "$dir/replayed" >"$dir/replayed.out" 2>&1
  cat "$dir/replayed.out"
  if ! head -n 1 "$dir/converted/notes.txt" | grep -q '^the report is cut after line'; then
    echo "FAIL cut: the cut is not the first note"
    failed=1
  elif ! grep -q '^overlay secondary1 (.*) not reproduced: the report is cut inside this taskbar.s section$' \
      "$dir/replayed.out" || grep -q '^overlay secondary1 .*\[' "$dir/replayed.out"; then
    echo "FAIL cut: the cut taskbar's overlay is printed as a result"
    failed=1
  else
    echo "PASS cut"
  fi
}
cut_case

# The indicator case's report edited as a user's report may arrive
# (edit_report.py EDIT...), converted, its desktop file edited by the sed
# script DESKTOP_EDIT when set, and replayed into $work/NAME/replayed.out.
replay_edited() {
  local name=$1
  shift
  local dir=$work/$name report=$work/indicator/original/appdata/Vornik.Kestrola/diagnostics.txt
  mkdir -p "$dir"
  [ -s "$report" ] || { echo "FAIL $name: no report of the indicator case"; failed=1; return 1; }
  python3 "$root/tools/replay/tests/edit_report.py" "$report" "$dir/report.txt" "$@" || {
    echo "FAIL $name: the report was not edited"; failed=1; return 1; }
  python3 "$root/tools/replay/report_replay.py" "$dir/report.txt" "$dir/converted" >/dev/null
  [ -z "${DESKTOP_EDIT:-}" ] || sed -i -e "$DESKTOP_EDIT" "$dir/converted/desktop.txt"
  "$root/tools/replay/replay-desktop.sh" "$build" "$dir/converted/monitors.txt" "$dir/converted/scenario.txt" \
    "$dir/converted/desktop.txt" "$dir/replayed" >"$dir/replayed.out" 2>&1
  cat "$dir/replayed.out"
  sed 's/^/note: /' "$dir/converted/notes.txt"
}

# PASS when the replay of case NAME printed a line matching PATTERN (grep's
# basic expressions), else FAIL with WHY.
expect_line() {
  local name=$1 pattern=$2 why=$3
  if grep -q -- "$pattern" "$work/$name/replayed.out" "$work/$name/converted/notes.txt" 2>/dev/null; then
    echo "PASS $name"
  else
    echo "FAIL $name: $why"
    failed=1
  fi
}

# The runner on its own: a desktop whose primary taskbar's section is cut
# (the secondaries' not marked) prints no overlay and no indicator as a result.
primary_cut_case() {
  DESKTOP_EDIT='/^taskbar primary1 /s/$/ cut/' replay_edited primary-cut || return
  local out=$work/primary-cut/replayed.out
  if ! grep -qx "indicator: not in the report: the report is cut inside the primary taskbar's section" "$out"; then
    echo "FAIL primary-cut: the indicator read from what is left of the section is printed"
    failed=1
  elif grep -q '^overlay .*\[' "$out" ||
      [ "$(grep -c "^overlay .* not reproduced: the report is cut inside the primary taskbar's section$" "$out")" != 2 ]; then
    echo "FAIL primary-cut: an overlay is printed as a result"
    failed=1
  else
    echo "PASS primary-cut"
  fi
}

# The same report with mixed DPIs (the test desktop has one): the program's
# own rules give the rectangle for the report's DPIs, said to be computed,
# and the user's overlay is compared with it, not with the one shown here.
# The horizontal secondary's 40x60 overlay, its text 24 px wide at DPI 96
# and 4 px before the tray at 1760: at 144 over a primary at 96 the text is
# 36 px wide in a 60 px box, 6 px before the tray; at 96 over a primary at
# 144 it is 16 px wide in a 27 px box.
mixed_case() {
  local name=$1 dpis=$2 expected=$3 verdict=$4
  shift 4
  replay_edited "$name" "dpi=$dpis" "$@" || return
  expect_line "$name" "^overlay secondary2 .* the program places it at $expected (computed); the user's: .*, $verdict\$" \
    "the horizontal secondary's overlay is not computed at $expected and $verdict"
}

if [ "${KESTROLA_WINE_DPI:-96}" = 96 ]; then
  primary_cut_case
  mixed_case mixed-secondary-144 96,144 '\[1694,1020 60x60\]' differs
  mixed_case mixed-primary-144 144,96 '\[1729,1020 27x60\]' 'the same' 'user=[1729,1020 27x60]'
  # A maximized foreground window over the secondaries' monitor, the user's
  # overlay hidden: Windows hides it for a window without a title bar, which
  # the report cannot tell; the overlay shown here is not "the same".
  replay_edited style maximized-over-secondary user-hidden &&
    expect_line style "^overlay secondary2 .*; depends on the foreground window's style.*; the user's: .* hidden, differs\$" \
      "the style dependence or the user's hidden overlay is not said"
  # The overlay list as it may stand: a hidden window listed first over the
  # horizontal (the one above its taskbar is the user's, the other counted),
  # and the vertical's overlay below its taskbar, which the user did not see.
  replay_edited listed hidden-first vertical-below &&
    expect_line listed "^overlay secondary2 .*; the user's: \[1716,1020 40x60\] (the report lists 1 other overlay window over this taskbar), the same\$" \
      "the overlay over the horizontal taskbar is not the one the user saw" &&
    expect_line listed "^overlay secondary1 .*; the user's: .* below its taskbar (not seen by the user), differs\$" \
      "the vertical's overlay below its taskbar is not said"
  # The vertical secondary's header redacted by hand (its tray button moved
  # far left): its section ends the one before, its elements are not
  # replayed, and the horizontal's overlay, now the only one, stays.
  replay_edited redacted redact-vertical &&
    expect_line redacted "^overlay secondary1 .* \[1716,1020 40x60\] .*, the same\$" \
      "the horizontal secondary's overlay is not reproduced"
else
  # A report of a desktop at 96 whose horizontal secondary has no tray
  # element, replayed at another DPI: its computed overlay stands the
  # report's 8 px tray margin (not the test desktop's) before the far edge,
  # 40 px wide and 4 px before 1912, where the user had it.
  replay_edited margin dpi=96,96 no-tray 'user=[1868,1020 40x60]' &&
    expect_line margin "^overlay secondary2 .* the program places it at \[1868,1020 40x60\] (computed); the user's: .*, the same\$" \
      "the computed overlay does not use the report's tray margin"
  # Its tray 45 px from the taskbar's left edge: the 40 px overlay fits
  # there with the 4 px gap of the report's 96 DPI, not with this desktop's
  # wider gap (6 px at 144).
  replay_edited room dpi=96,96 tray-at=1005 'user=[961,1020 40x60]' &&
    expect_line room "^no overlay on secondary2 .*: no room at the test desktop's DPI (${KESTROLA_WINE_DPI:-}); .* the program places it at \[961,1020 40x60\] (computed); the user's: .*, the same\$" \
      "the overlay that fits at the report's DPI is not computed"
fi

run_case label-light 1 "taskbar primary primary rect=0,1032,960,1080 theme=light
$(secondaries light)" \
  'indicator not found: no button with automation id "SystemTrayIcon" in the primary taskbar'"'"'s tree; the overlays show the program'"'"'s own label' '"ENG"'

exit $failed
