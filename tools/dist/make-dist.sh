#!/usr/bin/env bash
# `make dist`: builds the executable in a build tree of its own (no tests) and
# writes the release package, SHA256SUMS and the package manifests to
# $BUILD/dist.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
tree=$build/dist-build
out=$build/dist

cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKESTROLA_BUILD_TESTS=OFF >/dev/null
cmake --build "$tree" --target Vornik.Kestrola -j "${JOBS:-3}" >/dev/null
rm -rf "$out"
/usr/bin/python3 "$root/tools/dist/package.py" --exe "$tree/Vornik.Kestrola.exe" --source "$root" --out "$out"
