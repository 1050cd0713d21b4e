#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, when missing.
set -euo pipefail
packages=(
  cmake make googletest g++ python3 python3-yaml python3-jsonschema libbenchmark-dev
  g++-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 libwine-dev
  xvfb xauth x11-utils x11-xserver-utils xcompmgr xdotool imagemagick
  fonts-liberation2 fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
