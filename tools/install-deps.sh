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

# The package manager's lock: another install (a second make started at the
# same time, the system's own updates) holds it for a while. Wait for it,
# looking again each time at what is missing, since the other install may
# bring the same packages. The wait is counted in attempts, each after a pause
# of INSTALL_DEPS_LOCK_RETRY seconds, so it lasts at least attempts x pause
# (15 minutes by default) however slowly each attempt runs.
lock_attempts=${INSTALL_DEPS_LOCK_ATTEMPTS:-300}
lock_retry=${INSTALL_DEPS_LOCK_RETRY:-3}
case "$lock_attempts" in ''|*[!0-9]*|0) echo "INSTALL_DEPS_LOCK_ATTEMPTS takes a positive number" >&2; exit 2 ;; esac
lock_message='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock (the )?(administration )?directory'

find_missing() {
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # The workflow linter runs on Node from the npm registry; a machine that has
  # Node and npm from elsewhere keeps them.
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
}

find_missing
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

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# One apt-get run; 75 when another process holds the lock, else its own code
# (its errors shown). Its messages in English, whatever the caller's locale:
# the lock is told by their text.
apt_step() {
  local rc=0
  "${as_root[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" >/dev/null 2>"$errors" || rc=$?
  [ "$rc" = 0 ] && return 0
  if grep -Eq "$lock_message" "$errors"; then return 75; fi
  cat "$errors" >&2
  return "$rc"
}

echo "Installing: ${missing[*]}"
attempt=0
updated=""
told=""
while :; do
  attempt=$((attempt + 1))
  rc=0
  if [ -z "$updated" ]; then
    apt_step update -qq || rc=$?
    [ "$rc" = 0 ] && updated=1
  fi
  if [ -n "$updated" ]; then
    apt_step install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
    [ "$rc" = 0 ] && exit 0
  fi
  [ "$rc" = 75 ] || exit "$rc"
  holder=$(grep -Eo 'held by process [0-9]+( \([^)]*\))?' "$errors" | head -n 1 || true)
  if [ "$attempt" -ge "$lock_attempts" ]; then
    echo "The package manager is still busy after ${attempt} attempts in ${SECONDS} s${holder:+ (lock $holder)}." >&2
    echo "Run this again once the other installation has ended." >&2
    exit 100
  fi
  if [ -z "$told" ]; then
    echo "Another installation holds the package manager's lock${holder:+ ($holder)};" \
         "waiting for it, at most ${lock_attempts} attempts ${lock_retry} s apart." >&2
    told=1
  fi
  sleep "$lock_retry"
  find_missing
  [ ${#missing[@]} -eq 0 ] && exit 0
done
