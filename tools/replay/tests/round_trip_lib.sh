# Sourced by the round-trip scripts (round_trip.sh, round_trip_shapes.sh):
# the program on a known desktop, its --dump report converted, and the
# report replayed on a fresh desktop. Needs $root and $build.

# The overlay lines without the taskbar's name: rectangle, texts, pixels
# (without the user's overlay from the report, which the original run has not).
overlays() { sed -n 's/^overlay [^[]*\(\[.*\)$/\1/p' "$1" | sed 's/; the user.s: .*$//' | sort; }

# dump_and_replay NAME DIR MONITORS DESKTOP: runs the program on
# DIR/original.txt (DESKTOP: a desktop file or -) with --dump, converts its
# report into DIR/converted and replays that into DIR/replayed.out. Prints
# what each step printed; returns 1 after saying which step failed.
dump_and_replay() {
  local name=$1 dir=$2 monitors=$3 desktop=$4 rc
  echo "== $name: the program on the original desktop, then its --dump"
  "$root/tools/replay/replay-desktop.sh" "$build" "$monitors" "$dir/original.txt" "$desktop" \
    "$dir/original" --dump >"$dir/original.out" 2>&1
  rc=$?
  cat "$dir/original.out"
  local report=$dir/original/appdata/Vornik.Kestrola/diagnostics.txt
  if [ $rc != 0 ] || [ ! -s "$report" ]; then
    echo "FAIL $name: the original run gave $rc and ${report##*/} is missing or empty"
    return 1
  fi
  echo "== $name: converted and replayed"
  if ! python3 "$root/tools/replay/report_replay.py" "$report" "$dir/converted" >"$dir/converter.out"; then
    echo "FAIL $name: the report was not converted"
    return 1
  fi
  "$root/tools/replay/replay-desktop.sh" "$build" "$dir/converted/monitors.txt" "$dir/converted/scenario.txt" \
    "$dir/converted/desktop.txt" "$dir/replayed" >"$dir/replayed.out" 2>&1
  rc=$?
  cat "$dir/replayed.out"
  sed 's/^/note: /' "$dir/converted/notes.txt"
  if [ $rc != 0 ]; then
    echo "FAIL $name: the replay gave $rc"
    return 1
  fi
}
