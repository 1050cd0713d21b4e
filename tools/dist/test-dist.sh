#!/usr/bin/env bash
# Test of `make dist`: the working tree's sources, copied into two folders of
# different names and depths, are each packaged in a build tree of their own;
# the two zips must be byte for byte the same; the package manifests of one
# must pass their checks, and so must its executable's header fields, its
# third-party notices (against the link map) and its text files. In a git
# checkout the sources are the files git knows (committed or not, ignored ones
# left out) and the release time is the last commit's; in an unpacked source
# archive they are every file outside build/, and the release time is
# SOURCE_DATE_EPOCH or else a fixed one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local rc=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  list_sources() { git ls-files -z --cached --others --exclude-standard; }
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
else
  list_sources() { find . -path ./build -prune -o -path ./.git -prune -o \( -type f -o -type l \) -printf '%P\0'; }
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1767225600}
  echo "not a git checkout: packaging every file outside build/, release time $SOURCE_DATE_EPOCH"
fi

copies=("$work/a/src" "$work/second/copy/of/the/sources")
jobs=$(( (${JOBS:-4} + 1) / 2 ))
for dir in "${copies[@]}"; do
  mkdir -p "$dir"
  (cd "$root" && list_sources | xargs -0 -I{} cp --parents -P {} "$dir/")
  BUILD=out JOBS=$jobs "$dir/tools/dist/make-dist.sh" >"$dir.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { cat "${copies[$i]}.log"; echo "make dist failed in ${copies[$i]}"; exit 1; }
done
pids=()

zip_a=$(ls "${copies[0]}"/out/dist/*.zip)
zip_b=$(ls "${copies[1]}"/out/dist/*.zip)
if ! cmp "$zip_a" "$zip_b"; then
  echo "the two builds differ:"
  for z in "$zip_a" "$zip_b"; do (cd "$(dirname "$z")" && unzip -o -q "$z" -d unpacked && sha256sum unpacked/*); done
  exit 1
fi
cmp "${copies[0]}/out/dist/SHA256SUMS" "${copies[1]}/out/dist/SHA256SUMS"
echo "release package: two builds in different folders give the same bytes ($(basename "$zip_a"))"
/usr/bin/python3 "${copies[0]}/tools/dist/test_manifests.py" "${copies[0]}/out/dist" "${copies[0]}"
/usr/bin/python3 "${copies[0]}/tools/dist/test_release.py" "${copies[0]}/out/dist" \
  "${copies[0]}/out/dist-build/Vornik.Kestrola.map" "${copies[0]}"
