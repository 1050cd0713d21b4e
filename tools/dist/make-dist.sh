#!/usr/bin/env bash
# `make dist`: builds the executable in a build tree of its own (no tests) and
# writes the release package, SHA256SUMS and the package manifests to
# $BUILD/dist. The release time (zip entries, the manifests' release date) is
# SOURCE_DATE_EPOCH, by default the time of the checked-out commit, so that
# the same commit gives the same bytes whenever it is packaged.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
tree=$build/dist-build
out=$build/dist

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  else
    echo "make dist: $root is not a git checkout, so the release time cannot be taken from its" \
         "last commit. Set SOURCE_DATE_EPOCH to the release commit's time in seconds since 1970," \
         "for example: SOURCE_DATE_EPOCH=\$(date -d 2026-01-31 +%s) make dist" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH

toolchain=$root/cmake/mingw-w64-x86_64-win32-threads.cmake
# A build tree keeps the toolchain it was first configured with: one made
# with another (the posix thread model, before) starts afresh.
if [ -f "$tree/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$tree/CMakeCache.txt"; then
  rm -rf "$tree"
fi
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DKESTROLA_BUILD_TESTS=OFF >/dev/null
cmake --build "$tree" --target Vornik.Kestrola -j "${JOBS:-3}" >/dev/null
/usr/bin/python3 "$root/tools/dist/pe_image.py" "$tree/Vornik.Kestrola.exe"
rm -rf "$out"
/usr/bin/python3 "$root/tools/dist/package.py" --exe "$tree/Vornik.Kestrola.exe" --source "$root" --out "$out"
