#!/usr/bin/env bash
# `make demo`: runs the program against the fake shell's taskbars on a virtual
# desktop and saves what the screen shows to build/demo/screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
out="$root/$build/demo"
mkdir -p "$out"
rm -f "$out/ready" "$out/done" "$out/screenshot.png"

export DEMO_OUT=$out DEMO_RUNNER="$root/$build/win/demo_runner.exe"
"$root/tools/wine-session.sh" -- bash -c '
  set -euo pipefail
  wine "$DEMO_RUNNER" "$(winepath -w "$DEMO_OUT/ready")" "$(winepath -w "$DEMO_OUT/done")" \
    </dev/null >"$DEMO_OUT/runner.log" 2>&1 &
  runner=$!
  deadline=$((SECONDS + 90))
  until [ -e "$DEMO_OUT/ready" ]; do
    if ! kill -0 $runner 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      cat "$DEMO_OUT/runner.log"; exit 1
    fi
    sleep 0.1
  done
  import -window root "$DEMO_OUT/screenshot.png"
  touch "$DEMO_OUT/done"
  wait $runner
  rc=$?
  cat "$DEMO_OUT/runner.log"
  exit $rc
'
echo "Screenshot: $out/screenshot.png"
