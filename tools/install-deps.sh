#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, when
# missing. Run as yourself: only the package installation runs as root,
# through sudo, so that nothing the build writes belongs to root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(
  cmake make googletest g++ python3 python3-yaml python3-jsonschema libbenchmark-dev
  g++-mingw-w64-x86-64 mingw-w64-tools clang lld
  wine wine64 libwine-dev
  xvfb xauth x11-utils x11-xserver-utils xcompmgr xdotool imagemagick procps
  fonts-liberation2 fonts-dejavu-core
)

# A build folder left by an earlier run as root cannot be written now.
build=${BUILD:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
if [ "$(id -u)" != 0 ] && [ -e "$build" ] && [ "$(stat -c %u "$build")" != "$(id -u)" ]; then
  echo "$build belongs to $(stat -c %U "$build"), not to you ($(id -un)); an earlier run as root" \
       "probably made it. Remove it with: sudo rm -rf '$build'" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The workflow linter runs on Node from the npm registry; a machine that has
# Node and npm from elsewhere keeps them.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
