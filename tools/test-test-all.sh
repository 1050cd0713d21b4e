#!/usr/bin/env bash
# tools/test-all.py (`make test`) with make replaced by a stub that plays each
# stage: a failing stage must not stop the later ones, every stage's result
# is listed, and the last line counts the tests of every stage.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stub: "make --no-print-directory BUILD=DIR test-STAGE"; $work/fail-STAGE
# makes that stage fail.
cat >"$work/make" <<STUB
#!/bin/bash
stage=\${3#test-}
build=\${2#BUILD=}
echo "\$stage" >>"$work/calls"
case "\$stage" in
  native)
    echo "  1/3 Test  #1: Slow.Native ......   Passed   42.00 sec"
    echo "  2/3 Test  #2: Fast.Native ......   Passed    0.10 sec"
    if [ -e "$work/fail-native" ]; then
      echo "  3/3 Test  #3: Third.Native .....***Failed    0.20 sec"
      echo "67% tests passed, 1 tests failed out of 3"
    else
      echo "  3/3 Test  #3: Third.Native .....   Passed    0.20 sec"
      echo "100% tests passed, 0 tests failed out of 3"
    fi ;;
  win)
    mkdir -p "\$build/logs"
    printf 'passed 5\nfailed 0\n90000 Slowest.WindowsSide\n500 Quick.WindowsSide\n' >"\$build/logs/win-results.txt" ;;
esac
[ -e "$work/fail-\$stage" ] && exit 2
exit 0
STUB
chmod +x "$work/make"

failures=0
# check NAME EXPECTED-CODE LAST-LINE STAGES-RUN(sorted) PATTERN...
check() {
  local name=$1 code=$2 last=$3 stages=$4
  shift 4
  local rc=0 pattern ok=1
  rm -rf "$work/build" "$work/calls"
  MAKE="$work/make" BUILD="$work/build" "$root/tools/test-all.py" >"$work/out" 2>&1 </dev/null || rc=$?
  [ "$rc" = "$code" ] || ok=""
  [ "$(tail -n 1 "$work/out")" = "$last" ] || ok=""
  # Some stages run side by side: which ran, not in what order.
  [ "$(sort "$work/calls" 2>/dev/null | tr '\n' ' ')" = "$stages" ] || ok=""
  for pattern in "$@"; do grep -Eq "$pattern" "$work/out" || ok=""; done
  if [ -n "$ok" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit code $rc (expected $code)"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
  rm -f "$work"/fail-*
}

touch "$work/fail-native"
check "a failing first stage leaves the others run" 1 "9 passed, 1 failed" "clang dist native win " \
  "test-native +FAILED +2 passed, 1 failed" "test-win +passed +5 passed, 0 failed" \
  "test-dist +passed +1 passed" "test-clang +passed +1 passed"

touch "$work/fail-clang" "$work/fail-win"
check "a stage failing outside its tests counts as one failure" 1 "9 passed, 2 failed" "clang dist native win " \
  "test-native +passed +3 passed, 0 failed" "test-win +FAILED +5 passed, 1 failed" "test-clang +FAILED +0 passed, 1 failed"

check "every stage passed" 0 "10 passed, 0 failed" "clang dist native win " \
  "90.0 s  win  Slowest.WindowsSide" "42.0 s  native  Slow.Native"
slowest=$(grep -A2 '^Slowest tests:' "$work/out" | awk 'NR > 1 { printf "%s ", $4 }')
if [ "$slowest" = "Slowest.WindowsSide Slow.Native " ]; then
  echo "ok   the slowest tests come first"
else
  echo "FAIL the slowest tests come first: $slowest"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ]
