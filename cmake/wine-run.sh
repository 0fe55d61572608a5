#!/usr/bin/env bash
# Starts a program of the Windows build under Wine; ctest uses it to run the
# Windows tests. Without QUENDRIX_WINE_DIR it is plain Wine in the user's own
# prefix. With it (scripts/windows.sh sets it up), the prefix in that folder
# is used (or the one in QUENDRIX_WINE_PREFIX, for a test that changes the
# prefix's settings), and a root caller's program runs as the user QUENDRIX_WINE_USER:
# Wine leaves the read-only attribute to the file's write permission bits,
# which root is not held to, so only an ordinary user sees Windows' rules.
set -euo pipefail

wine=${QUENDRIX_WINE:-/usr/lib/wine/wine64}
if [ ! -x "$wine" ]; then
  wine=$(command -v wine64 || command -v wine || true)
  [ -n "$wine" ] || { echo "wine-run.sh: Wine is not installed" >&2; exit 127; }
fi
[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }

# Wine takes the ANSI code page from the locale: 1252 unless a test asks
# for another one. scripts/windows.sh compiles the locales it asks for into
# the Wine folder, so that the system's own need not have them.
if [ -n "${QUENDRIX_WINE_LOCALE:-}" ]; then
  if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ -d "$QUENDRIX_WINE_DIR/locale" ]; then
    export LOCPATH=$QUENDRIX_WINE_DIR/locale
  fi
  export LC_ALL=$QUENDRIX_WINE_LOCALE
fi

if [ -z "${QUENDRIX_WINE_DIR:-}" ]; then
  exec "$wine" "$@"
fi

export WINEPREFIX=${QUENDRIX_WINE_PREFIX:-$QUENDRIX_WINE_DIR/prefix}
export HOME=$QUENDRIX_WINE_DIR/home
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LC_ALL=${QUENDRIX_WINE_LOCALE:-C.UTF-8}

if [ "$(id -u)" -ne 0 ]; then
  exec "$wine" "$@"
fi

# QUENDRIX_WINE_IN_PLACE: the program lies where that user can reach it (an
# unpacked package) and runs from there, beside the files it came with.
if [ -n "${QUENDRIX_WINE_IN_PLACE:-}" ]; then
  cd "$QUENDRIX_WINE_DIR/work"
  user=${QUENDRIX_WINE_USER:-nobody}
  exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$wine" "$@"
fi

# The build folder may lie where that user cannot reach it: the program runs
# from a copy in the Wine folder.
copy_in() {
  local program=$1 copy
  copy=$QUENDRIX_WINE_DIR/bin/$(basename "$program")
  if [ ! -e "$copy" ] || [ "$program" -nt "$copy" ]; then
    # Tests may start side by side: each copies under a name of its own first.
    cp "$program" "$copy.$$"
    chmod 755 "$copy.$$"
    mv -f "$copy.$$" "$copy"
  fi
}
copy=$QUENDRIX_WINE_DIR/bin/$(basename "$1")
copy_in "$1"
shift
# The program that a test starts itself goes with it, where the test looks first.
[ -z "${QUENDRIX_HOLD_FILE:-}" ] || copy_in "$QUENDRIX_HOLD_FILE"
cd "$QUENDRIX_WINE_DIR/work"
user=${QUENDRIX_WINE_USER:-nobody}
exec setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$wine" "$copy" "$@"
