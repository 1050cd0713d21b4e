#!/usr/bin/env bash
# tools/install-deps.sh while another installation holds the package
# manager's lock: run with apt-get, dpkg-query and sudo replaced by stubs
# (nothing is installed, nothing runs as root). It waits for the lock, up to
# its number of attempts, and looks again at what is missing; other failures
# end it at once. The caller speaks German: the script must read apt-get's
# messages in English all the same.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# dpkg-query: every package is installed once $work/installed exists.
cat >"$work/bin/dpkg-query" <<STUB
#!/bin/sh
[ -e "$work/installed" ] && { printf 'install ok installed'; exit 0; }
exit 1
STUB
# apt-get: the lock is held for the number of calls in $work/locked (the
# other installation brings the packages meanwhile when $work/other-installs
# exists); $work/broken makes it fail otherwise. Like apt-get, it answers in
# the language of its environment (gettext's order: LC_ALL, LC_MESSAGES,
# LANG; LANGUAGE first unless the locale is C).
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
locale=\${LC_ALL:-\${LC_MESSAGES:-\${LANG:-C}}}
case "\$locale" in C|C.*|POSIX) language=en ;; *) language=\${LANGUAGE:-\$locale} ;; esac
left=\$(cat "$work/locked" 2>/dev/null || echo 0)
if [ "\$left" -gt 0 ]; then
  echo \$((left - 1)) >"$work/locked"
  [ -e "$work/other-installs" ] && touch "$work/installed"
  case "\$language" in
    de*)
      echo "E: Sperre /var/lib/dpkg/lock-frontend konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2
      echo "E: Sperre für die dpkg-Frontend-Schnittstelle (/var/lib/dpkg/lock-frontend) konnte nicht erhalten werden." >&2 ;;
    *)
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2 ;;
  esac
  exit 100
fi
[ -e "$work/broken" ] && { echo "E: Unable to locate package xcompmgr" >&2; exit 100; }
case " \$* " in *" install "*) touch "$work/installed" ;; esac
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
# check NAME EXPECTED-CODE APT-GET-CALLS OUTPUT-PATTERN (empty: no output)
# [ABSENT-PATTERN]
# The wait is five attempts without a pause: the count, not the machine's
# speed, decides when it gives up.
check() {
  local name=$1 code=$2 calls=$3 pattern=$4 absent=${5:-}
  local rc=0
  env -u LC_ALL -u LC_MESSAGES PATH="$work/bin:$PATH" BUILD="$work/build" INSTALL_DEPS_LOCK_ATTEMPTS=5 INSTALL_DEPS_LOCK_RETRY=0 \
    LANG=de_DE.UTF-8 LANGUAGE=de \
    "$root/tools/install-deps.sh" >"$work/out" 2>&1 </dev/null || rc=$?
  local made
  made=$(cat "$work/calls" 2>/dev/null | wc -l)
  local shown=yes
  if [ -z "$pattern" ]; then
    [ -s "$work/out" ] && shown=""
  else
    grep -Eq "$pattern" "$work/out" || shown=""
  fi
  if [ "$rc" != "$code" ] || [ "$made" != "$calls" ] || [ -z "$shown" ] ||
     { [ -n "$absent" ] && grep -Eq "$absent" "$work/out"; }; then
    echo "FAIL $name: exit code $rc (expected $code), $made apt-get calls (expected $calls)"
    sed 's/^/  | /' "$work/calls" "$work/out" 2>/dev/null
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  rm -f "$work/calls" "$work/locked" "$work/installed" "$work/other-installs" "$work/broken"
}

# update locked twice, then update and install
echo 2 >"$work/locked"
check "waits for the lock, then installs" 0 4 "holds the package manager's lock \(held by process 4242 \(apt-get\)\)"

touch "$work/other-installs"
echo 1 >"$work/locked"
check "the other installation brought everything" 0 1 "waiting for it" "still busy"

echo 1000000 >"$work/locked"
check "gives up after its attempts" 100 5 "still busy after 5 attempts in [0-9]+ s \(lock held by process 4242"

touch "$work/broken"
check "another failure ends it at once" 100 1 "Unable to locate package" "waiting"

touch "$work/installed"
check "nothing missing: nothing to do" 0 0 ""

[ "$failures" = 0 ]
