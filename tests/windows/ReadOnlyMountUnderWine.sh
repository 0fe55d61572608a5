#!/usr/bin/env bash
# quendrix-cli.exe under Wine on a game whose folder is a read-only bind
# mount of the Unix side, where every change is refused as a denied access:
# the advice names the read-only drive, as the Linux build names the
# read-only file system, and never asks for an administrator, whom the mount
# keeps out as well. Needs the right to mount (root); skipped (77) without it.
# Arguments: the Wine starter, quendrix-cli.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
demo_exe=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/readonly.XXXXXX")
  chown "${QUENDRIX_WINE_USER:-nobody}" "$base"
else
  base=$(mktemp -d)
fi
chmod 755 "$base"
view=$base/view
mkdir "$view"
mounted=0
finish() {
  [ $mounted -eq 0 ] || umount "$view" || true
  rm -rf "$base"
}
trap finish EXIT

winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
"$run_windows" "$demo_exe" "$(winpath "$base/game")" >/dev/null
cars=$base/game/GAMEDATA/Simulation/AICarData
[ -f "$cars/turbo.ais" ] || { echo "FAIL: the demo game was not made" >&2; exit 1; }
# A backup already there, for the restore.
cp "$cars/turbo.ais" "$cars/spyder.OLD"
if ! mount --bind "$base/game" "$view" 2>/dev/null; then
  echo "no right to mount here, so a read-only mount is not tested"
  exit 77
fi
mounted=1
mount -o remount,bind,ro "$view" || { echo "FAIL: the bind mount could not be made read-only" >&2; exit 1; }

shown="$(winpath "$view")\\GAMEDATA\\Simulation\\AICarData"
advice="quendrix-cli: this user may not change the car folder \"$shown\": it lies on a read-only drive; make the drive writable, or copy the game to a folder this user may change"
for call in "update --mode low turbo.ais" "restore spyder.ais" "update --mode sabotage --all"; do
  status=0
  # shellcheck disable=SC2086 # the words of the call
  "$run_windows" "$cli_exe" ${call%% *} "$(winpath "$view")" ${call#* } >"$base/out" 2>"$base/err" || status=$?
  tr -d '\r' <"$base/err" >"$base/err.lf"
  [ $status -eq 1 ] || fail "$call: exited with $status, not 1: $(head -3 "$base/err.lf")"
  grep -qxF "$advice" "$base/err.lf" || fail "$call: the read-only drive was not named: $(cat "$base/err.lf")"
  ! grep -q administrator "$base/err.lf" || fail "$call: an administrator was asked for: $(cat "$base/err.lf")"
done
# The same folder, writable, has no bar to tell of.
status=0
"$run_windows" "$cli_exe" update "$(winpath "$base/game")" --mode low turbo.ais >"$base/out" 2>"$base/err" || status=$?
[ $status -eq 0 ] || fail "the update through the writable path failed: $(tr -d '\r' <"$base/err")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "quendrix-cli.exe on a read-only mount under Wine: the read-only drive named"
