#!/usr/bin/env bash
# Runs the README's commands on a minimal Debian 12, the reference machine:
# a debootstrap tree (--variant=minbase bookworm) with only the README's
# prerequisites (make, git, sudo, a user sudo lets install packages), a fresh
# clone of this branch's last commit, and `make test` then `make demo` run by
# that user. Everything else comes from Debian's packages through the
# project's own tools/install-deps.sh.
#
#   tools/minimal-debian/check.sh [MAKE-TARGET...]     (as root; default: test demo)
#
# The base tree is made once and kept in build/minimal-debian/base; each check
# runs in a fresh copy of it (build/minimal-debian/run; MINIMAL_DEBIAN_REUSE=1
# keeps the copy of the previous check, its packages and build included).
# proc, sys and dev are mounted into the copy and unmounted when the check
# ends, pass or fail. The host's network settings (resolv.conf, local CA
# certificates, apt's Acquire settings) are copied in:
# they stand for the network a user's machine has.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "minimal-debian: run as root (debootstrap and chroot need it): sudo $0 $*" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "minimal-debian: needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(test demo)
dir=${MINIMAL_DEBIAN_DIR:-$root/build/minimal-debian}
base=$dir/base
run=$dir/run
mirror=${MINIMAL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
user=builder
branch=$(git -C "$root" rev-parse --abbrev-ref HEAD)

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_into() {
  local tree=$1
  mount -t proc proc "$tree/proc"; mounted+=("$tree/proc")
  mount --rbind /sys "$tree/sys"; mount --make-rslave "$tree/sys"; mounted+=("$tree/sys")
  mount --rbind /dev "$tree/dev"; mount --make-rslave "$tree/dev"; mounted+=("$tree/dev")
}

copy_network() {
  local tree=$1 f
  cp -L /etc/resolv.conf "$tree/etc/resolv.conf"
  mkdir -p "$tree/usr/local/share/ca-certificates"
  for f in /usr/local/share/ca-certificates/*.crt; do [ -e "$f" ] && cp "$f" "$tree/usr/local/share/ca-certificates/"; done
  # Until Debian's ca-certificates is installed, the host's bundle.
  if [ ! -e "$tree/usr/sbin/update-ca-certificates" ] && [ -e /etc/ssl/certs/ca-certificates.crt ]; then
    mkdir -p "$tree/etc/ssl/certs" && cp /etc/ssl/certs/ca-certificates.crt "$tree/etc/ssl/certs/"
  fi
  apt-config dump 2>/dev/null | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy)' \
    >"$tree/etc/apt/apt.conf.d/99host-network" || true
}

if [ ! -e "$base/.kestrola-base" ]; then
  echo "minimal-debian: debootstrap --variant=minbase bookworm into $base"
  rm -rf "$base"
  mkdir -p "$dir"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
    { tail -n 30 "$dir/debootstrap.log" >&2; echo "minimal-debian: debootstrap failed" >&2; exit 1; }
  copy_network "$base"
  mount_into "$base"
  # The README's prerequisites, as root, once.
  chroot "$base" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c "apt-get update -qq && apt-get install -y -qq make git sudo >/dev/null && useradd -m -s /bin/bash $user && adduser -q $user sudo"
  # Unattended: the user's sudo asks for no password (a person types it).
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$base/etc/sudoers.d/$user"
  chmod 440 "$base/etc/sudoers.d/$user"
  unmount_all
  touch "$base/.kestrola-base"
fi

if [ "${MINIMAL_DEBIAN_REUSE:-}" != 1 ] || [ ! -d "$run" ]; then
  rm -rf "$run"
  cp -a "$base" "$run"
fi
copy_network "$run"
rm -rf "$run/home/$user/Vornik.Kestrola"
git clone -q --branch "$branch" "$root" "$run/home/$user/Vornik.Kestrola"
chroot "$run" chown -R "$user:$user" "/home/$user/Vornik.Kestrola"
mount_into "$run"

status=0
for target in "${targets[@]}"; do
  echo "minimal-debian: make $target (as $user, in a fresh clone of $branch)"
  started=$SECONDS
  rc=0
  chroot "$run" /usr/bin/env -i PATH=/usr/bin:/bin TERM=dumb \
    su - "$user" -c "cd ~/Vornik.Kestrola && make $target" </dev/null || rc=$?
  echo "minimal-debian: make $target ended with code $rc after $((SECONDS - started)) s"
  [ "$rc" = 0 ] || status=1
done
exit $status
