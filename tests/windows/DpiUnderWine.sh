#!/usr/bin/env bash
# quendrix.exe at 96, 120, 144 and 192 DPI under Wine, beside the Linux
# window of the Linux build (QUENDRIX_LINUX_BUILD) at the same scale
# (QT_SCALE_FACTOR), both on the X display in DISPLAY: for each DPI the
# window's size, the mode boxes where the layout puts them, each tick box
# within its row, the last caption cut by nothing, and the background the
# same pixels as Qt's (tests/windows/DpiPixels.py). Wine takes the DPI from
# LogPixels in the prefix's registry when its server starts, so the runs use
# a prefix of their own beside the one of scripts/windows.sh (its registry
# copied, its drive C: shared) and restart only that prefix's server.
# Without a Linux build the test fails: a comparison left out would pass unseen.
# QUENDRIX_DPI_SHOTS, where set, names a folder that receives the xwd pictures.
# Arguments: the Wine starter, quendrix.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
window_exe=$2
demo_exe=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
linux=${QUENDRIX_LINUX_BUILD:-}
[ -n "$linux" ] || { echo "QUENDRIX_LINUX_BUILD names no Linux build to compare the window with" >&2; exit 1; }
[ -x "$linux/app/quendrix" ] || { echo "QUENDRIX_LINUX_BUILD=$linux holds no app/quendrix" >&2; exit 1; }
[ -n "${QUENDRIX_WINE_DIR:-}" ] && [ -d "$QUENDRIX_WINE_DIR/prefix" ] ||
  { echo "no Wine folder of scripts/windows.sh in QUENDRIX_WINE_DIR: the DPI is set in a prefix of its own" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no X display in DISPLAY" >&2; exit 1; }
for tool in xwininfo xwd python3; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

wine=${QUENDRIX_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
as_wine_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=${QUENDRIX_WINE_USER:-nobody}
  as_wine_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi

base=$(cd "$QUENDRIX_WINE_DIR/work" && "${as_wine_user[@]}" mktemp -d "$QUENDRIX_WINE_DIR/work/dpi.XXXXXX")
prefix=$base/prefix
wine_env=(env WINEPREFIX="$prefix" HOME="$QUENDRIX_WINE_DIR/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  LC_ALL=C.UTF-8)
as_wine() { (cd "$base" && "${as_wine_user[@]}" "${wine_env[@]}" "$@"); }
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  as_wine "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$base"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The registry is the prefix's own; drive C: (the system's files) is shared.
as_wine mkdir "$prefix"
as_wine cp -a "$QUENDRIX_WINE_DIR/prefix/"{system.reg,user.reg,userdef.reg,.update-timestamp,dosdevices} "$prefix/"
as_wine ln -s "$QUENDRIX_WINE_DIR/prefix/drive_c" "$prefix/drive_c"

QUENDRIX_WINE_PREFIX=$prefix "$run_windows" "$demo_exe" "Z:${base//\//\\}\\game" >/dev/null
[ -f "$base/game/GAMEDATA/Simulation/AICarData/carrera.ais" ] || fail "the demo game was not made"

source "$here/XWindows.sh"
# The program's window pictured once it has drawn (two pictures alike), then
# the program ended.
picture() {
  local size=$1 shot=$2 id i
  id=$(wait_window "NFS:PU - Quendrix" "$size") || return 1
  id=${id%% *}
  sleep 0.5
  xwd -id "$id" -silent >"$shot"
  for i in $(seq 1 10); do
    sleep 0.5
    xwd -id "$id" -silent >"$shot.next"
    cmp -s "$shot" "$shot.next" && break
    mv "$shot.next" "$shot"
  done
  rm -f "$shot.next"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
  wait_gone "$id"
}

failures=0
for dpi in 96 120 144 192; do
  size=$(((502 * dpi + 48) / 96))x$(((307 * dpi + 48) / 96))
  as_wine "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    fail "the prefix took no LogPixels $dpi"
  as_wine "$wineserver" -k >/dev/null 2>&1 || true
  as_wine "$wineserver" -w >/dev/null 2>&1 || true

  QUENDRIX_WINE_PREFIX=$prefix "$run_windows" "$window_exe" "Z:${base//\//\\}\\game" >/dev/null 2>&1 &
  program=$!
  picture "$size" "$base/win32-$dpi.xwd" || fail "at $dpi DPI no window of $size from quendrix.exe"

  QT_SCALE_FACTOR=$(python3 -c "print($dpi / 96)") QT_QPA_PLATFORM=xcb "$linux/app/quendrix" "$base/game" \
    >/dev/null 2>&1 &
  program=$!
  picture "$size" "$base/qt-$dpi.xwd" || fail "at $dpi DPI no window of $size from the Linux quendrix"

  if [ -n "${QUENDRIX_DPI_SHOTS:-}" ]; then
    mkdir -p "$QUENDRIX_DPI_SHOTS"
    cp "$base/win32-$dpi.xwd" "$base/qt-$dpi.xwd" "$QUENDRIX_DPI_SHOTS/"
  fi
  python3 "$here/DpiPixels.py" "$dpi" "$base/win32-$dpi.xwd" "$base/qt-$dpi.xwd" || failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || fail "$failures of the 4 DPIs"
