#!/usr/bin/env bash
# `make demo`: the real program under Wine on a virtual desktop of three
# monitors side by side (tools/demo/three-monitors.sh, on the headless display
# of a wine-session: never the person's own display, whose monitors stay as
# they are). It waits until the overlays are presented, saves
# build/demo/screenshot.png, clicks one, saves build/demo/after-click.png with
# the new label on every overlay, and composes the README picture
# build/demo/readme.png (copied to docs/screenshot.png, it is the README's).
# With DISPLAY naming a running X server the virtual desktop is also shown
# there, in a window, until Ctrl-C; an overlay is clicked every few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
out=$build/demo
rm -rf "$out"
mkdir -p "$out"

viewer_display=""
stay=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  viewer_display=$DISPLAY
  stay=--stay
  echo "Showing the demo's virtual desktop in a window on $DISPLAY; press Ctrl-C to end it."
fi

export DEMO_OUT=$out DEMO_RUNNER=$build/win/demo_runner.exe DEMO_STAY=$stay DEMO_VIEWER_DISPLAY=$viewer_display
# The Wine session runs in a terminal session of its own: Ctrl-C in the terminal reaches
# only this script, which asks the runner to end through the stop file and
# waits until the session has ended the program cleanly and stopped all.
setsid "$root/tools/wine-session.sh" --prefix "$build/wineprefix-demo" -- "$root/tools/demo/three-monitors.sh" -- bash -c '
  set -euo pipefail
  # The three monitors take the top 1920 x 480 of the virtual display.
  shoot() { import -window root -crop 1920x480+0+0 +repage "$1"; }
  wine "$DEMO_RUNNER" "$(winepath -w "$DEMO_OUT")" $DEMO_STAY </dev/null >"$DEMO_OUT/runner.log" 2>&1 &
  runner=$!
  viewer=""
  feeder=""
  stop_viewer() {
    [ -n "$feeder" ] && kill "$feeder" 2>/dev/null
    [ -n "$viewer" ] && kill "$viewer" 2>/dev/null
    return 0
  }
  trap stop_viewer EXIT
  # Waits for a file the runner creates; fails with its log when it ends first.
  await() {
    until [ -e "$DEMO_OUT/$1" ]; do
      if ! kill -0 $runner 2>/dev/null; then
        cat "$DEMO_OUT/runner.log" >&2
        echo "demo failed: see the message above" >&2
        exit 1
      fi
      sleep 0.1
    done
  }
  await presented
  shoot "$DEMO_OUT/screenshot.png"
  touch "$DEMO_OUT/shot"
  await clicked
  shoot "$DEMO_OUT/after-click.png"
  touch "$DEMO_OUT/done"
  if [ -n "$DEMO_STAY" ]; then
    # The virtual desktop, copied twice a second into a picture that a viewer
    # on the person'"'"'s display reloads.
    ( while kill -0 $runner 2>/dev/null; do
        shoot "$DEMO_OUT/live.tmp.png" && mv "$DEMO_OUT/live.tmp.png" "$DEMO_OUT/live.png"
        sleep 0.5
      done ) &
    feeder=$!
    cp "$DEMO_OUT/after-click.png" "$DEMO_OUT/live.png"
    DISPLAY=$DEMO_VIEWER_DISPLAY display -title "Vornik.Kestrola demo (three virtual monitors)" \
      -update 1 "$DEMO_OUT/live.png" >/dev/null 2>&1 &
    viewer=$!
    echo "Screenshots: $DEMO_OUT/screenshot.png $DEMO_OUT/after-click.png"
    echo "The demo runs until Ctrl-C."
  fi
  set +e
  wait $runner
  rc=$?
  cat "$DEMO_OUT/runner.log"
  exit $rc
' </dev/null &
session=$!
trap 'touch "$out/stop"' INT TERM
# A signal interrupts the wait; the session ends once the runner saw the stop file.
set +e
wait $session
rc=$?
while kill -0 $session 2>/dev/null; do wait $session; rc=$?; done
set -e
[ "$rc" = 0 ] || exit "$rc"
"$root/tools/demo/readme-picture.sh" "$out"
echo "Screenshots: $out/screenshot.png $out/after-click.png"
echo "README picture: $out/readme.png"
