# Sourced by every script that changes a Wine prefix or an X display. Such a
# script runs only inside a test session (tools/wine-session.sh), in that
# session's own prefix, and refuses before it touches anything otherwise.
#
#   require_test_session NAME [--no-display] [hint lines...]
#
# --no-display: the script needs the session's prefix but no display.
require_test_session() {
  local name=$1 need_display=1 line
  shift
  if [ "${1:-}" = --no-display ]; then
    need_display=0
    shift
  fi
  if [ -n "${KESTROLA_WINE_SESSION:-}" ] && [ "${WINEPREFIX:-}" = "$KESTROLA_WINE_SESSION" ] &&
    { [ "$need_display" = 0 ] || [ -n "${DISPLAY:-}" ]; }; then
    return 0
  fi
  echo "$name: refusing to run outside a test session (WINEPREFIX=${WINEPREFIX:-unset}, DISPLAY=${DISPLAY:-unset})." >&2
  for line in "$@"; do echo "$line" >&2; done
  exit 2
}
