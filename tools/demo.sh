#!/usr/bin/env bash
# `make demo`: the real program under Wine on the two-monitor test desktop
# (tools/desktop/session.sh): waits until its overlays are presented, saves
# build/demo/screenshot.png, clicks one, saves build/demo/after-click.png with
# the new label on every overlay. With DISPLAY naming a running X server the
# desktop is shown there (split into the same two monitors when it is one
# 1920 x 1080 monitor, put back afterwards) and stays until Ctrl-C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
out=$build/demo
rm -rf "$out"
mkdir -p "$out"

session=()
stay=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  session=(--real-display)
  stay=--stay
  echo "Showing the demo on $DISPLAY; press Ctrl-C to end it."
fi

export DEMO_OUT=$out DEMO_RUNNER=$build/win/demo_runner.exe DEMO_STAY=$stay
BUILD=$build "$root/tools/desktop/session.sh" "${session[@]}" -- bash -c '
  set -euo pipefail
  # A session of its own: Ctrl-C in the terminal reaches every process of its
  # group, and Wine ends a process on it before the runner could end the demo
  # cleanly; the stop file below ends it.
  setsid wine "$DEMO_RUNNER" "$(winepath -w "$DEMO_OUT")" $DEMO_STAY </dev/null >"$DEMO_OUT/runner.log" 2>&1 &
  runner=$!
  trap "touch \"\$DEMO_OUT/stop\"" INT TERM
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
  import -window root "$DEMO_OUT/screenshot.png"
  touch "$DEMO_OUT/shot"
  await clicked
  import -window root "$DEMO_OUT/after-click.png"
  touch "$DEMO_OUT/done"
  if [ -n "$DEMO_STAY" ]; then
    echo "Screenshots: $DEMO_OUT/screenshot.png $DEMO_OUT/after-click.png"
    echo "The demo runs until Ctrl-C: hover, click and right-click the overlays."
  fi
  set +e
  wait $runner
  rc=$?
  # Ctrl-C interrupts the wait; the runner ends once it sees the stop file.
  while kill -0 $runner 2>/dev/null; do wait $runner; rc=$?; done
  cat "$DEMO_OUT/runner.log"
  exit $rc
'
echo "Screenshots: $out/screenshot.png $out/after-click.png"
