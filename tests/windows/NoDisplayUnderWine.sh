#!/usr/bin/env bash
# quendrix.exe without a display (no DISPLAY), in a Wine prefix of its own
# that its first start makes, as a fresh Wine on a machine without X runs it,
# and once more in that prefix: each start ends within its time with a
# failure's exit status and the words of why on standard error (no box can be
# shown), never through an uncaught exception ("terminate called", exit 3).
# Arguments: the Wine starter, quendrix.exe.
set -euo pipefail

run_windows=$1
window_exe=$2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the Windows programs run as the Wine user, whose the prefix must be.
as_user=()
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  user=${QUENDRIX_WINE_USER:-nobody}
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/nodisplay.XXXXXX")
  chown "$user" "$base"
else
  base=$(mktemp -d)
fi
chmod 755 "$base"
prefix=$base/prefix
wineserver=${QUENDRIX_WINESERVER:-/usr/lib/wine/wineserver64}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
# The prefix's own server goes with the test, and so does everything it ran.
done_with_prefix() {
  "${as_user[@]}" env WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$base"
}
trap done_with_prefix EXIT

said='quendrix: The window could not be made'
for start in "the first start, which makes the prefix" "a later start"; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QUENDRIX_WINE_PREFIX="$prefix" WINEPREFIX="$prefix" timeout -k 5 200 "$run_windows" "$window_exe" \
    >"$base/out" 2>"$base/err" || status=$?
  # Wine's own notes on a missing display are on standard error too.
  words=$(grep -F "$said" "$base/err" | tr -d '\r' || true)
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    fail "$start: quendrix.exe did not end within 200 s"
  elif [ $status -ne 1 ]; then
    fail "$start: quendrix.exe exited with $status, not 1: $(tail -3 "$base/err")"
  fi
  ! grep -q 'terminate called' "$base/err" || fail "$start: an exception ended quendrix.exe: $(grep -A1 'terminate called' "$base/err")"
  [[ $words == *"; start Quendrix where it has a display to show its window on." ]] ||
    fail "$start: quendrix.exe did not say why it stopped: $(tail -3 "$base/err")"
  echo "$start: exit $status, ${words:-nothing said}"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "quendrix.exe without a display: passed"
